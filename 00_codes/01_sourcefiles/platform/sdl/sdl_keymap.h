// Every host; may use SDL.
// Turns SDL's physical key positions into the game's key codes (DirectInput scan codes) and back.
#pragma once

#include <SDL_scancode.h>

namespace platform {

// The game's code for the key at this position on a standard 105-key keyboard: the set-1
// scan byte, plus 0x80 for E0-extended keys. Both Enter keys give Return (0x1C). 0 for a
// key the game has no code for.
int gameKeyCodeFor(SDL_Scancode scancode);
// The key with this game code; where two keys share a code, the one SDL reports for the bare
// scan byte (the main Return, not the keypad Enter). SDL_SCANCODE_UNKNOWN for a code no key
// gives.
SDL_Scancode scancodeForGameKeyCode(int gameCode);

}  // namespace platform
