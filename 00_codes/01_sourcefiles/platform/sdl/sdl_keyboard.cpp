// Key presses and releases turned into the game's per-code "down" state.
#include "platform/sdl/sdl_keyboard.h"

#include "platform/sdl/sdl_keymap.h"

namespace platform {

void SdlKeyboard::press(SDL_Scancode scancode) {
  const int code = gameKeyCodeFor(scancode);
  if (code == 0 || held_[scancode]) {
    return;
  }
  held_[scancode] = true;
  ++heldPerCode_[code];
}

void SdlKeyboard::release(SDL_Scancode scancode) {
  const int code = gameKeyCodeFor(scancode);
  if (code == 0 || !held_[scancode]) {
    return;
  }
  held_[scancode] = false;
  --heldPerCode_[code];
}

void SdlKeyboard::releaseAll() {
  held_.fill(false);
  heldPerCode_.fill(0);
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
    if (held_[scancode] && keyState[scancode] == 0) {
      return true;
    }
  }
  return false;
}

bool SdlKeyboard::isDown(int gameKeyCode) const {
  return gameKeyCode >= 0 && gameKeyCode < kKeyCodeCount && heldPerCode_[gameKeyCode] > 0;
}

void SdlKeyboard::fill(KeySnapshot& snapshot) const {
  for (int code = 0; code < kKeyCodeCount; ++code) {
    snapshot[code] = heldPerCode_[code] > 0 ? 1 : 0;
  }
}

}  // namespace platform
