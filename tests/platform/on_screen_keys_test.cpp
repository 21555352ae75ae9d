// The on-screen keys (the browser page's touch controls) as a source of held codes: each is
// the key at its place, each finger on one is a holder of its own, and they share codes with
// the keyboard without taking them from it.
#include <gtest/gtest.h>

#include <vector>

#include "03_otherclasses/keycodes.h"
#include "frame_read.h"
#include "platform/sdl/held_inputs.h"
#include "platform/sdl/on_screen_keys.h"
#include "platform/sdl/sdl_keyboard.h"

namespace platform {
namespace {

using keycode::kReturn;
using keycode::kRight;
using keycode::kUp;

struct KeyAndCode {
  SDL_Scancode scancode;
  int code;
};

TEST(OnScreenKeys, EachIsTheKeyAtItsPlace) {
  for (const KeyAndCode& key :
       {KeyAndCode{SDL_SCANCODE_UP, kUp}, KeyAndCode{SDL_SCANCODE_DOWN, 0xD0},
        KeyAndCode{SDL_SCANCODE_LEFT, 0xCB}, KeyAndCode{SDL_SCANCODE_RIGHT, kRight},
        KeyAndCode{SDL_SCANCODE_RETURN, kReturn}}) {
    HeldInputs inputs;
    OnScreenKeys keys(inputs);
    keys.press(1, key.scancode);
    EXPECT_TRUE(inputs.isDown(key.code)) << "held: " << key.code;
    aFrameReads(inputs);
    keys.lift(1);
    EXPECT_FALSE(inputs.isDown(key.code)) << "let go: " << key.code;
  }
}

// What the page says fingers do, and which of Up, Right and Return are down after each step.
struct FingerStep {
  const char* what;
  int finger;
  SDL_Scancode onKey;  // SDL_SCANCODE_UNKNOWN: the finger lifts
  std::vector<int> down;
};

TEST(OnScreenKeys, EachFingerHoldsOnItsOwn) {
  const std::vector<std::vector<FingerStep>> tables = {
      {{"first finger on Right", 1, SDL_SCANCODE_RIGHT, {kRight}},
       {"second finger on Right", 2, SDL_SCANCODE_RIGHT, {kRight}},
       {"first lifts: the second still holds", 1, SDL_SCANCODE_UNKNOWN, {kRight}},
       {"second lifts", 2, SDL_SCANCODE_UNKNOWN, {}}},
      {{"a finger on Right", 1, SDL_SCANCODE_RIGHT, {kRight}},
       {"it slides onto Up: Right let go", 1, SDL_SCANCODE_UP, {kUp}},
       {"another taps Return", 2, SDL_SCANCODE_RETURN, {kUp, kReturn}},
       {"that one lifts", 2, SDL_SCANCODE_UNKNOWN, {kUp}},
       {"the first lifts", 1, SDL_SCANCODE_UNKNOWN, {}}},
  };
  for (const std::vector<FingerStep>& table : tables) {
    HeldInputs inputs;
    OnScreenKeys keys(inputs);
    for (const FingerStep& step : table) {
      if (step.onKey == SDL_SCANCODE_UNKNOWN) {
        keys.lift(step.finger);
      } else {
        keys.press(step.finger, step.onKey);
      }
      std::vector<int> down;
      for (int code : {kUp, kRight, kReturn}) {
        if (inputs.isDown(code)) {
          down.push_back(code);
        }
      }
      EXPECT_EQ(down, step.down) << step.what;
      aFrameReads(inputs);
    }
  }
}

TEST(OnScreenKeys, LettingGoLeavesTheKeyboardsHold) {
  HeldInputs inputs;
  OnScreenKeys keys(inputs);
  SdlKeyboard keyboard(inputs);
  keyboard.press(SDL_SCANCODE_RIGHT);
  keys.press(1, SDL_SCANCODE_RIGHT);
  aFrameReads(inputs);
  keys.lift(1);
  EXPECT_TRUE(inputs.isDown(kRight)) << "the keyboard's Right still held";
  keyboard.release(SDL_SCANCODE_RIGHT);
  EXPECT_FALSE(inputs.isDown(kRight));
}

}  // namespace
}  // namespace platform
