// Every host; may use SDL.
// Physical keys as X servers and Windows number them, turned into SDL's scancodes.
#pragma once

#include <SDL_scancode.h>

namespace platform {

// The key behind an X key code under the evdev keymaps that Xorg and Xvfb use (X key code
// minus 8 is the Linux input code). SDL_SCANCODE_UNKNOWN for a key the game has no code for.
SDL_Scancode scancodeForXKeycode(int xKeycode);

// The key behind a Windows scan code: the set-1 byte, with 0xE0 in the high byte for an
// extended key (as MapVirtualKey's MAPVK_VK_TO_VSC_EX gives it). SDL_SCANCODE_UNKNOWN for a
// key the game has no code for, and for E1-prefixed codes.
SDL_Scancode scancodeForWindowsScanCode(unsigned scanCode);

}  // namespace platform
