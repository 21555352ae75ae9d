// Every host implements these in its own folder; only platform/sdl/ calls them.
// The keys the system says are down: x11/ (the X server's key map), windows/ (each virtual
// key's state), browser/ (a page cannot ask).
#pragma once

#include "platform/sdl/sdl_keyboard.h"

struct SDL_Window;

namespace platform {

// Fills `held` with the physical keys down at this moment, whichever window has the focus.
// False when this host cannot tell (another video driver than the one the game was built
// for, or a browser); `held` is then untouched.
bool readHeldKeys(SDL_Window* window, HeldScancodes& held);
// Undoes whatever readHeldKeys set up to be told of keys: as the window loses the keyboard,
// so that nothing typed elsewhere is read, and before the window goes, so that a stopped layer
// leaves nothing behind and a later start begins afresh.
void stopReadingHeldKeys();

}  // namespace platform
