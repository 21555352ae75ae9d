// Asks the operating system which keys are down right now, whichever window has the focus.
#pragma once

#include <SDL_video.h>

#include "platform/sdl/sdl_keyboard.h"

namespace platform {

// Fills `held` with the physical keys down at this moment. False when this host cannot tell
// (another video driver than the one the game was built for, say); `held` is then untouched.
bool readHeldKeys(SDL_Window* window, HeldScancodes& held);

}  // namespace platform
