// Turns SDL's physical key positions into the game's key codes (DirectInput scan codes).
#pragma once

#include <SDL_scancode.h>

namespace platform {

// The game's code for the key at this position on a standard 105-key keyboard: the set-1
// scan byte, plus 0x80 for E0-extended keys. Both Enter keys give Return (0x1C). 0 for a
// key the game has no code for.
int gameKeyCodeFor(SDL_Scancode scancode);

}  // namespace platform
