// The keys the game reacts to, as DirectInput scan codes (the index into the key state).
#pragma once

namespace keycode {
constexpr int kEscape = 0x01;
constexpr int kReturn = 0x1C;  // either Enter key
constexpr int kUp = 0xC8;      // the cursor keys, never the keypad
constexpr int kDown = 0xD0;
constexpr int kLeft = 0xCB;
constexpr int kRight = 0xCD;
}  // namespace keycode
