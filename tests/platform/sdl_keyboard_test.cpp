// The keyboard as a source of held codes: per physical key, shared codes, repeats, focus loss
// and the keys the system says are held when the window becomes active.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "03_otherclasses/keycodes.h"
#include "frame_read.h"
#include "platform/sdl/held_inputs.h"
#include "platform/sdl/sdl_keyboard.h"

namespace platform {
namespace {

using keycode::kReturn;

// The two Enter keys are separate scancodes that share one game code, kReturn, so the code may go
// up only with the last of its keys. After both presses, letting go of the keypad key still leaves
// one holder.
TEST(SdlKeyboard, ReturnStaysDownWhileEitherEnterKeyIsHeld) {
  HeldInputs inputs;
  SdlKeyboard keyboard(inputs);
  keyboard.press(SDL_SCANCODE_RETURN);
  keyboard.press(SDL_SCANCODE_KP_ENTER);
  aFrameReads(inputs);
  keyboard.release(SDL_SCANCODE_KP_ENTER);
  EXPECT_TRUE(inputs.isDown(kReturn)) << "main Return still held, keypad Enter let go";
  keyboard.release(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(inputs.isDown(kReturn)) << "both Enter keys let go";
}

TEST(SdlKeyboard, ASecondPressOfAHeldKeyNeedsOnlyOneRelease) {
  HeldInputs inputs;
  SdlKeyboard keyboard(inputs);
  keyboard.press(SDL_SCANCODE_RETURN);
  // No release came between these two presses, so the key is still held by one finger. If presses
  // were counted per event instead of per physical key, the single release below would leave a
  // count of one and the code stuck down.
  keyboard.press(SDL_SCANCODE_RETURN);
  aFrameReads(inputs);
  keyboard.release(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(inputs.isDown(kReturn));
}

// A key held since before the game could see it comes in as auto-repeat only: never a press.
TEST(SdlKeyboard, AnAutoRepeatIsNeverANewPress) {
  HeldInputs inputs;
  SdlKeyboard keyboard(inputs);
  // The second argument marks the press as an auto-repeat; with no real press before it, the code
  // must stay up.
  keyboard.press(SDL_SCANCODE_RETURN, true);
  EXPECT_FALSE(inputs.isDown(kReturn)) << "repeat alone";
  keyboard.press(SDL_SCANCODE_RETURN);
  aFrameReads(inputs);
  keyboard.press(SDL_SCANCODE_RETURN, true);
  keyboard.release(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(inputs.isDown(kReturn)) << "pressed, repeated, let go once";
}

TEST(SdlKeyboard, ReleaseOfAKeyNeverPressedChangesNothing) {
  HeldInputs inputs;
  SdlKeyboard keyboard(inputs);
  // This stray release is of the other key behind kReturn. Were it counted, the shared code would
  // stand at minus one and the real press after it would only bring it back to zero, reading as
  // up.
  keyboard.release(SDL_SCANCODE_KP_ENTER);
  keyboard.press(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(inputs.isDown(kReturn));
}

TEST(SdlKeyboard, ReleaseAllLetsGoOfEveryKey) {
  HeldInputs inputs;
  SdlKeyboard keyboard(inputs);
  keyboard.press(SDL_SCANCODE_RETURN);
  keyboard.press(SDL_SCANCODE_UP);
  keyboard.releaseAll();
  KeySnapshot snapshot;
  // 7 is neither of the values a snapshot may hold, so an entry that readForFrame left unwritten
  // fails the check instead of passing as a leftover 0.
  snapshot.fill(7);
  inputs.readForFrame(snapshot);
  for (int code = 0; code < kKeyCodeCount; ++code) {
    EXPECT_EQ(snapshot[code], 0) << "code 0x" << std::hex << code;
  }
  // releaseAll must also forget which physical keys were held. Otherwise this press would pass for
  // a second one of a held key and add nothing.
  keyboard.press(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(inputs.isDown(kReturn)) << "a key pressed after the release counts again";
}

TEST(SdlKeyboard, SnapshotHasOneForHeldCodesAndZeroElsewhere) {
  HeldInputs inputs;
  SdlKeyboard keyboard(inputs);
  keyboard.press(SDL_SCANCODE_UP);
  // Unlike the Enter keys, the up arrow and keypad 8 have codes of their own, 0xC8 and 0x48, so
  // two entries must read 1.
  keyboard.press(SDL_SCANCODE_KP_8);
  KeySnapshot snapshot;
  snapshot.fill(7);
  inputs.readForFrame(snapshot);
  for (int code = 0; code < kKeyCodeCount; ++code) {
    const int expected = (code == 0xC8 || code == 0x48) ? 1 : 0;
    EXPECT_EQ(snapshot[code], expected) << "code 0x" << std::hex << code;
  }
}

TEST(SdlKeyboard, CodesOutsideTheTableAreNeverDown) {
  HeldInputs inputs;
  SdlKeyboard keyboard(inputs);
  keyboard.press(SDL_SCANCODE_F24);  // no game code
  // Tried are one below the table, its first entry, one past its end and far beyond. Code 0 is a
  // valid index, yet must stay up even after a key without a code was pressed.
  for (int code : {-1, 0, kKeyCodeCount, 1000}) {
    EXPECT_FALSE(inputs.isDown(code)) << "code " << code;
  }
}

HeldScancodes heldOnly(std::initializer_list<SDL_Scancode> keys) {
  HeldScancodes held{};
  for (SDL_Scancode key : keys) {
    held[key] = true;
  }
  return held;
}

// One row of the adoption test. downAfter is the complete set: a code missing from it must read 0.
struct AdoptCase {
  const char* name;
  std::vector<SDL_Scancode> heldBefore;   // from key events before the window went away
  std::vector<SDL_Scancode> systemHolds;  // what the system says when it is back
  std::vector<int> downAfter;             // game codes down afterwards
};

TEST(SdlKeyboard, AdoptingTheSystemsKeysLeavesExactlyThoseDown) {
  const AdoptCase cases[] = {
      {"held while away", {}, {SDL_SCANCODE_RIGHT}, {0xCD}},
      {"let go while away", {SDL_SCANCODE_RIGHT}, {}, {}},
      {"held throughout", {SDL_SCANCODE_RETURN}, {SDL_SCANCODE_RETURN}, {0x1C}},
      {"one Enter swapped for the other", {SDL_SCANCODE_RETURN}, {SDL_SCANCODE_KP_ENTER}, {0x1C}},
      {"several at once",
       {SDL_SCANCODE_UP, SDL_SCANCODE_ESCAPE},
       {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_8},
       {0x01, 0xCB, 0x48}},
      {"keys the game has no code for", {}, {SDL_SCANCODE_F24, SDL_SCANCODE_MUTE}, {}},
  };
  for (const AdoptCase& adoptCase : cases) {
    HeldInputs inputs;
    SdlKeyboard keyboard(inputs);
    for (SDL_Scancode key : adoptCase.heldBefore) {
      keyboard.press(key);
    }
    aFrameReads(inputs);
    HeldScancodes held{};
    for (SDL_Scancode key : adoptCase.systemHolds) {
      held[key] = true;
    }
    // Adopting replaces the held keys and does not add to them. In "several at once", Up was held
    // but the system no longer reports it, so 0xC8 goes up; Escape stays down as 0x01, while Left
    // and keypad 8 come in as 0xCB and 0x48.
    keyboard.adopt(held);
    KeySnapshot snapshot;
    inputs.readForFrame(snapshot);
    for (int code = 0; code < kKeyCodeCount; ++code) {
      const bool expected = std::find(adoptCase.downAfter.begin(), adoptCase.downAfter.end(),
                                      code) != adoptCase.downAfter.end();
      EXPECT_EQ(snapshot[code], expected ? 1 : 0)
          << adoptCase.name << ": code 0x" << std::hex << code;
    }
  }
}

// A key held when the window came back repeats as key-down events; those add nothing, and
// the key's one release lets it go.
TEST(SdlKeyboard, AnAdoptedKeyIsLetGoByItsOneRelease) {
  HeldInputs inputs;
  SdlKeyboard keyboard(inputs);
  keyboard.releaseAll();
  keyboard.adopt(heldOnly({SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}));
  aFrameReads(inputs);
  // This press lacks the repeat flag, so it can be ignored only because adopt recorded Return as
  // held.
  keyboard.press(SDL_SCANCODE_RETURN);
  keyboard.release(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(inputs.isDown(kReturn)) << "keypad Enter still held";
  keyboard.release(SDL_SCANCODE_KP_ENTER);
  EXPECT_FALSE(inputs.isDown(kReturn)) << "both Enter keys let go";
}

// SDL's own view: keys it saw go down. A held key it has not seen must be watched.
TEST(SdlKeyboard, KnowsWhenItHoldsAKeySdlSeesUp) {
  struct Case {
    const char* name;
    std::vector<SDL_Scancode> held;
    std::vector<SDL_Scancode> sdlSeesDown;
    bool expected;
  };
  // The comparison goes by physical key, not by game code: with both Enter keys held and only
  // Return seen, the answer is true although they share kReturn. Keys that only SDL sees down,
  // such as A, do not matter.
  const Case cases[] = {
      {"nothing held", {}, {SDL_SCANCODE_RIGHT}, false},
      {"held and seen", {SDL_SCANCODE_RIGHT}, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_A}, false},
      {"held, not seen", {SDL_SCANCODE_RIGHT}, {}, true},
      {"one of two not seen",
       {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
       {SDL_SCANCODE_RETURN},
       true},
      {"a key without a code is never held", {SDL_SCANCODE_F24}, {}, false},
  };
  for (const Case& keyCase : cases) {
    HeldInputs inputs;
    SdlKeyboard keyboard(inputs);
    for (SDL_Scancode key : keyCase.held) {
      keyboard.press(key);
    }
    // Laid out like the array from SDL_GetKeyboardState: one byte per scancode, nonzero while
    // pressed. It starts zeroed, so keys not listed count as up.
    std::array<Uint8, SDL_NUM_SCANCODES> sdlState{};
    for (SDL_Scancode key : keyCase.sdlSeesDown) {
      sdlState[key] = 1;
    }
    EXPECT_EQ(keyboard.holdsKeysUpIn(sdlState.data()), keyCase.expected) << keyCase.name;
  }
}

}  // namespace
}  // namespace platform
