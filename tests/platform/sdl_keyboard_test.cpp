// The layer's own key state: per physical key, shared codes, repeats and focus loss.
#include <gtest/gtest.h>

#include "platform/sdl_keyboard.h"

namespace platform {
namespace {

constexpr int kReturn = 0x1C;

TEST(SdlKeyboard, ReturnStaysDownWhileEitherEnterKeyIsHeld) {
  SdlKeyboard keyboard;
  keyboard.press(SDL_SCANCODE_RETURN);
  keyboard.press(SDL_SCANCODE_KP_ENTER);
  keyboard.release(SDL_SCANCODE_KP_ENTER);
  EXPECT_TRUE(keyboard.isDown(kReturn)) << "main Return still held, keypad Enter let go";
  keyboard.release(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(keyboard.isDown(kReturn)) << "both Enter keys let go";
}

TEST(SdlKeyboard, ASecondPressOfAHeldKeyNeedsOnlyOneRelease) {
  SdlKeyboard keyboard;
  keyboard.press(SDL_SCANCODE_RETURN);
  keyboard.press(SDL_SCANCODE_RETURN);
  keyboard.release(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(keyboard.isDown(kReturn));
}

TEST(SdlKeyboard, ReleaseOfAKeyNeverPressedChangesNothing) {
  SdlKeyboard keyboard;
  keyboard.release(SDL_SCANCODE_KP_ENTER);
  keyboard.press(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(keyboard.isDown(kReturn));
}

TEST(SdlKeyboard, ReleaseAllLetsGoOfEveryKey) {
  SdlKeyboard keyboard;
  keyboard.press(SDL_SCANCODE_RETURN);
  keyboard.press(SDL_SCANCODE_UP);
  keyboard.releaseAll();
  KeySnapshot snapshot;
  snapshot.fill(7);
  keyboard.fill(snapshot);
  for (int code = 0; code < kKeyCodeCount; ++code) {
    EXPECT_EQ(snapshot[code], 0) << "code 0x" << std::hex << code;
  }
  keyboard.press(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(keyboard.isDown(kReturn)) << "a key pressed after the release counts again";
}

TEST(SdlKeyboard, SnapshotHasOneForHeldCodesAndZeroElsewhere) {
  SdlKeyboard keyboard;
  keyboard.press(SDL_SCANCODE_UP);
  keyboard.press(SDL_SCANCODE_KP_8);
  KeySnapshot snapshot;
  snapshot.fill(7);
  keyboard.fill(snapshot);
  for (int code = 0; code < kKeyCodeCount; ++code) {
    const int expected = (code == 0xC8 || code == 0x48) ? 1 : 0;
    EXPECT_EQ(snapshot[code], expected) << "code 0x" << std::hex << code;
  }
}

TEST(SdlKeyboard, CodesOutsideTheTableAreNeverDown) {
  SdlKeyboard keyboard;
  keyboard.press(SDL_SCANCODE_F24);  // no game code
  for (int code : {-1, 0, kKeyCodeCount, 1000}) {
    EXPECT_FALSE(keyboard.isDown(code)) << "code " << code;
  }
}

}  // namespace
}  // namespace platform
