// The key state's hold counters: which frames report a key as pushed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "03_otherclasses/callkeysstate.h"
#include "fresh_process.h"
#include "platform/platform.h"
#include "scripted_platform.h"

namespace {

struct PushCase {
  const char* behaviour;
  std::vector<std::string> keysDown;  // per frame
  const char* key;
  // One character for each entry of keysDown, in the same order.
  std::string pushedFrames;  // '1' where the key must report pushed
};

// A press counts again only after a frame with the key up: Up, Up, none, Up, Up gives 10010. In
// the last row 0xFF goes down in the fourth frame, but 0x39 is the key asked about, so that frame
// gives 0.
const PushCase kPushCases[] = {
    {"a key already down at the first update is pushed at once",
     {"Return", "Return"},
     "Return",
     "10"},
    {"a held key is pushed only in its first frame", {"Up", "Up", "Up", "Up"}, "Up", "1000"},
    {"after a release the next press is pushed again", {"Up", "Up", "", "Up", "Up"}, "Up", "10010"},
    {"two keys down in one frame are both pushed (first)",
     {"Left Right", "Left Right"},
     "Left",
     "10"},
    {"two keys down in one frame are both pushed (second)",
     {"Left Right", "Left Right"},
     "Right",
     "10"},
    {"a key never down is never pushed", {"Up", "Down", ""}, "Return", "000"},
    {"any of the 256 codes counts, not only the game's",
     {"0x39", "0x39", "", "0xFF"},
     "0x39",
     "1000"},
};

TEST(KeyState, ReportsPushedOnlyInTheFirstFrameAKeyIsSeenDown) {
  for (const PushCase& c : kPushCases) {
    SCOPED_TRACE(c.behaviour);
    inFreshProcess([&] {
      scripted::Script script;
      script.keysDown = c.keysDown;
      scripted::play(script);
      // Each case needs its own process as well as its own object, since the hold counters must
      // start afresh and a debug build asserts on a second CAllKeysState.
      CAllKeysState keys;
      std::string got;
      for (std::size_t frame = 0; frame < c.keysDown.size(); ++frame) {
        platform::pumpEvents();
        // Same order as in the game loop: pump first, then read the keyboard once per frame. A
        // second update in a frame would count the hold twice.
        keys.update();
        got += keys.isPushed(scripted::keyCode(c.key)) ? '1' : '0';
      }
      EXPECT_EQ(got, c.pushedFrames) << c.behaviour;
    });
  }
}

TEST(KeyState, CodesOutsideTheKeyboardAreNeverPushed) {
  inFreshProcess([] {
    scripted::Script script;
    // Code 0 is held so that the lowest valid code is seen to work; the false results below then
    // come from the range, not from an idle keyboard.
    script.keysDown = {"0x00"};
    scripted::play(script);
    CAllKeysState keys;
    platform::pumpEvents();
    keys.update();
    EXPECT_TRUE(keys.isPushed(0x00));
    // -1 and 256 are the nearest codes on either side of the valid 0 to 255.
    EXPECT_FALSE(keys.isPushed(-1));
    EXPECT_FALSE(keys.isPushed(256));
  });
}

}  // namespace
