// The on-screen keys (the browser page's touch controls) as a source of held codes: each is
// the key at its place, and shares codes with the keyboard without taking them from it.
#include <gtest/gtest.h>

#include "platform/sdl/held_inputs.h"
#include "platform/sdl/on_screen_keys.h"
#include "platform/sdl/sdl_keyboard.h"

namespace platform {
namespace {

struct KeyAndCode {
  SDL_Scancode scancode;
  int code;
};

TEST(OnScreenKeys, EachIsTheKeyAtItsPlace) {
  for (const KeyAndCode& key :
       {KeyAndCode{SDL_SCANCODE_UP, 0xC8}, KeyAndCode{SDL_SCANCODE_DOWN, 0xD0},
        KeyAndCode{SDL_SCANCODE_LEFT, 0xCB}, KeyAndCode{SDL_SCANCODE_RIGHT, 0xCD},
        KeyAndCode{SDL_SCANCODE_RETURN, 0x1C}}) {
    HeldInputs inputs;
    OnScreenKeys keys(inputs);
    keys.hold(key.scancode, true);
    EXPECT_TRUE(inputs.isDown(key.code)) << "held: " << key.code;
    keys.hold(key.scancode, false);
    EXPECT_FALSE(inputs.isDown(key.code)) << "let go: " << key.code;
  }
}

TEST(OnScreenKeys, LettingGoLeavesTheKeyboardsHold) {
  constexpr int kRight = 0xCD;
  HeldInputs inputs;
  OnScreenKeys keys(inputs);
  SdlKeyboard keyboard(inputs);
  keyboard.press(SDL_SCANCODE_RIGHT);
  keys.hold(SDL_SCANCODE_RIGHT, true);
  keys.hold(SDL_SCANCODE_RIGHT, false);
  EXPECT_TRUE(inputs.isDown(kRight)) << "the keyboard's Right still held";
  keyboard.release(SDL_SCANCODE_RIGHT);
  EXPECT_FALSE(inputs.isDown(kRight));
}

}  // namespace
}  // namespace platform
