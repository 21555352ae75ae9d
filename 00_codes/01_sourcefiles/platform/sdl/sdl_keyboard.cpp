// Key presses and releases pressed into the table of held codes, one source per physical key.
#include "platform/sdl/sdl_keyboard.h"

#include "platform/sdl/sdl_keymap.h"

namespace platform {

// Gives each scancode its own source under one device number taken from the shared table, so
// releasing that device drops the keyboard's keys together; the table must outlive this object.
SdlKeyboard::SdlKeyboard(HeldInputs& inputs) : inputs_(inputs), device_(inputs.newDevice()) {}

void SdlKeyboard::press(SDL_Scancode scancode, bool isRepeat) {
  // A key without a game code is still passed on, with code 0.
  inputs_.press(keyAt(scancode), gameKeyCodeFor(scancode), isRepeat);
}

void SdlKeyboard::release(SDL_Scancode scancode) {
  inputs_.release(keyAt(scancode));
}

void SdlKeyboard::releaseAll() {
  inputs_.releaseDevice(device_);
}

void SdlKeyboard::adopt(const HeldScancodes& held) {
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    if (held[scancode]) {
      press(static_cast<SDL_Scancode>(scancode));
    } else {
      release(static_cast<SDL_Scancode>(scancode));
    }
  }
}

bool SdlKeyboard::holdsKeysUpIn(const Uint8* keyState) const {
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    // Only this direction counts: a key down in keyState but not held here does not give true.
    if (keyState[scancode] == 0 && inputs_.holds(keyAt(scancode))) {
      return true;
    }
  }
  return false;
}

}  // namespace platform
