// Every host; may use SDL.
// Physical keys as X servers and Windows number them, turned into SDL's scancodes.
#pragma once

#include <SDL_scancode.h>

#include <array>

namespace platform {

// The key behind an X key code under the evdev keymaps that Xorg and Xvfb use (X key code
// minus 8 is the Linux input code). SDL_SCANCODE_UNKNOWN for a key the game has no code for.
SDL_Scancode scancodeForXKeycode(int xKeycode);

// The key behind a Windows scan code: the set-1 byte, with 0xE0 in the high byte for an
// extended key (as MapVirtualKey's MAPVK_VK_TO_VSC_EX gives it). SDL_SCANCODE_UNKNOWN for a
// key the game has no code for, and for E1-prefixed codes.
SDL_Scancode scancodeForWindowsScanCode(unsigned scanCode);

// Which of a Windows virtual key's physical keys are down, as game key codes (the set-1 byte,
// plus 0x80 for an extended key): what Windows last reported by scan code, for keys pressed
// since the layer began listening; nothing for keys held from before.
using ReportedWindowsKeys = std::array<bool, 256>;

// The keys a Windows virtual key held down stands for (SDL_SCANCODE_UNKNOWN where none),
// `mappedScanCode` being what MapVirtualKey gives for it. With NumLock off (or Shift held)
// Windows names the keypad's 7, 8, 9, 4, 6, 1, 2, 3, 0 and point by the cursor block's virtual
// keys, so its key state alone cannot tell keypad 8 from the Up key: the scan codes it last
// reported decide, and with none reported the cursor key counts, as the game walks with it.
std::array<SDL_Scancode, 2> scancodesForHeldWindowsKey(int virtualKey, unsigned mappedScanCode,
                                                       const ReportedWindowsKeys& reported);

}  // namespace platform
