// The table of held codes every input source feeds: a code is down while any source holds it,
// repeats are never new presses, a device lets go of all its sources at once, and a press let
// go before a frame read it is still seen by that frame.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "03_otherclasses/keycodes.h"
#include "frame_read.h"
#include "platform/sdl/held_inputs.h"

namespace platform {
namespace {

using keycode::kLeft;
using keycode::kReturn;
using keycode::kUp;

// A repeat is its own operation because it goes through the same press call as a fresh press, told
// apart only by a flag.
enum class Op { kPress, kRepeat, kRelease, kReleaseDevice, kFrame };

// One scripted event. Device and part together name the source; which fields count depends on op,
// and the helpers below set the unused ones to 0.
struct Step {
  Op op;
  int device;
  int part;
  int code;
};

// Code 0 stands for no code, so press(pad, 9, 0) is how the cases let a source go by pressing.
Step press(int device, int part, int code) {
  return {Op::kPress, device, part, code};
}
Step repeat(int device, int part, int code) {
  return {Op::kRepeat, device, part, code};
}
// No code is passed: the table has to remember which code this source holds, and the 0 here is
// filler that play never reads.
Step release(int device, int part) {
  return {Op::kRelease, device, part, 0};
}
// The part is filler too, since the call covers whatever parts of the device are holding
// something.
Step releaseDevice(int device) {
  return {Op::kReleaseDevice, device, 0, 0};
}
// A frame reads the table.
Step frame() {
  return {Op::kFrame, 0, 0, 0};
}

// Applies the steps in order to the caller's table without resetting it, so a second call carries
// on from the state the first one left.
void play(HeldInputs& inputs, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    const InputSource source{step.device, step.part};
    switch (step.op) {
      case Op::kPress:
        inputs.press(source, step.code);
        break;
      case Op::kRepeat:
        // The third argument marks the press as a repeat, which the cases expect neither to start
        // a hold nor to move one.
        inputs.press(source, step.code, true);
        break;
      case Op::kRelease:
        inputs.release(source);
        break;
      case Op::kReleaseDevice:
        inputs.releaseDevice(step.device);
        break;
      case Op::kFrame:
        aFrameReads(inputs);
        break;
    }
  }
}

// The codes down, as the next frame's read and isDown before it both see them.
std::set<int> codesDown(HeldInputs& inputs) {
  // Copied before the read below because reading changes the answer: a key already let go but not
  // yet seen is down until a frame reads it, and up afterwards.
  bool isDown[kKeyCodeCount];
  for (int code = 0; code < kKeyCodeCount; ++code) {
    isDown[code] = inputs.isDown(code);
  }
  KeySnapshot snapshot;
  // 7 is neither up (0) nor down (1). An entry the read skipped would stay 7 and pass the
  // comparison with isDown for a code that is up, so only the check for at most 1 catches it.
  snapshot.fill(7);
  inputs.readForFrame(snapshot);
  std::set<int> down;
  for (int code = 0; code < kKeyCodeCount; ++code) {
    EXPECT_EQ(snapshot[code] == 1, isDown[code])
        << "the frame's read and isDown disagree on 0x" << std::hex << code;
    EXPECT_LE(snapshot[code], 1) << "code 0x" << std::hex << code << " left unwritten";
    if (snapshot[code] == 1) {
      down.insert(code);
    }
  }
  return down;
}

TEST(HeldInputs, ACodeIsDownWhileAnySourceHoldsIt) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // The exact set, so an extra code left down fails as surely as a missing one.
    std::set<int> downAfter;
  };
  // Numbers picked by hand rather than taken from newDevice; the cases only need them to differ.
  const int keys = 0;
  const int pad = 1;
  const int otherPad = 2;
  // The frame() before a release matters. Without it, press then release of Return would still
  // count as down for the read in codesDown, and a case expecting {} would get {kReturn}. Cases
  // without it either release nothing or let go by device, which keeps no unread press.
  const Case cases[] = {
      {"two keys share a code, one let go",
       {press(keys, 1, kReturn), press(keys, 2, kReturn), frame(), release(keys, 2)},
       {kReturn}},
      {"two keys share a code, both let go",
       {press(keys, 1, kReturn), press(keys, 2, kReturn), frame(), release(keys, 2),
        release(keys, 1)},
       {}},
      {"a key and a pad button share a code",
       {press(keys, 1, kReturn), press(pad, 0, kReturn), frame(), release(keys, 1)},
       {kReturn}},
      {"a second press of a held source needs one release",
       {press(keys, 1, kReturn), press(keys, 1, kReturn), frame(), release(keys, 1)},
       {}},
      {"a repeat alone presses nothing", {repeat(keys, 1, kReturn)}, {}},
      {"a repeat of a held source needs no release of its own",
       {press(keys, 1, kReturn), frame(), repeat(keys, 1, kReturn), release(keys, 1)},
       {}},
      {"a repeat never moves a source to another code",
       {press(pad, 9, kUp), repeat(pad, 9, kLeft)},
       {kUp}},
      {"a source moved to another code gives up the first",
       {press(pad, 9, kUp), frame(), press(pad, 9, kLeft)},
       {kLeft}},
      {"a press of no code lets go", {press(pad, 9, kUp), frame(), press(pad, 9, 0)}, {}},
      {"a device lets go of its own sources only",
       {press(pad, 0, kReturn), press(pad, 9, kUp), press(otherPad, 0, kReturn),
        press(keys, 1, kLeft), releaseDevice(pad)},
       {kReturn, kLeft}},
      {"the same part of two devices is two sources",
       {press(pad, 3, kReturn), press(otherPad, 3, kReturn), frame(), release(pad, 3)},
       {kReturn}},
      {"codes outside the table hold nothing",
       {press(keys, 1, -1), press(keys, 2, kKeyCodeCount), press(keys, 3, 1000)},
       {}},
      {"a release of a source that holds nothing changes nothing",
       {release(keys, 5), releaseDevice(otherPad), press(keys, 1, kReturn)},
       {kReturn}},
      {"a source pressed again after its device let go counts again",
       {press(keys, 1, kReturn), releaseDevice(keys), press(keys, 1, kReturn)},
       {kReturn}},
  };
  for (const Case& c : cases) {
    // A new table for each case, so no hold or unread press leaks into the next one.
    HeldInputs inputs;
    play(inputs, c.steps);
    EXPECT_EQ(codesDown(inputs), c.downAfter) << c.name;
  }
}

// What each frame reads: a press let go before a frame read it counts as down for that frame
// and as up for the next, as if held through one frame; nothing else is kept.
TEST(HeldInputs, APressLetGoBeforeAFrameReadItCountsForThatFrame) {
  struct Case {
    const char* name;
    std::vector<Step> steps;    // before the first frame
    std::vector<Step> between;  // between the first frame and the second
    std::set<int> firstFrame;
    std::set<int> secondFrame;
  };
  // The pad's part 9 plays the stick in the cases below: one source whose code changes as it
  // moves.
  const int keys = 0;
  const int pad = 1;
  const int touch = 2;
  // How a source leaves an unread code decides the result. Up then Left on part 9 drops Up at
  // once, giving {kLeft}; Up then code 0 keeps Up for one frame, giving {kUp} and then {}. Letting
  // the whole device go discards its unread taps as well, but not those of other devices.
  const Case cases[] = {
      {"a key tapped inside one frame", {press(keys, 1, kUp), release(keys, 1)}, {}, {kUp}, {}},
      {"a key tapped twice inside one frame: one press",
       {press(keys, 1, kUp), release(keys, 1), press(keys, 1, kUp), release(keys, 1)},
       {},
       {kUp},
       {}},
      {"tapped, then pressed again and held",
       {press(keys, 1, kUp), release(keys, 1), press(keys, 1, kUp)},
       {},
       {kUp},
       {kUp}},
      {"a pad button tapped inside one frame",
       {press(pad, 0, kReturn), release(pad, 0)},
       {},
       {kReturn},
       {}},
      {"a finger tapped on a control inside one frame",
       {press(touch, 4, kLeft), release(touch, 4)},
       {},
       {kLeft},
       {}},
      {"a stick swept through Up to Left inside one frame: Left alone",
       {press(pad, 9, kUp), press(pad, 9, kLeft)},
       {},
       {kLeft},
       {kLeft}},
      {"a stick flicked and back inside one frame",
       {press(pad, 9, kUp), press(pad, 9, 0)},
       {},
       {kUp},
       {}},
      {"a key held across a frame is let go at the next",
       {press(keys, 1, kUp)},
       {release(keys, 1)},
       {kUp},
       {}},
      {"a key held across frames is one press", {press(keys, 1, kUp)}, {}, {kUp}, {kUp}},
      {"a repeat after the release presses nothing",
       {press(keys, 1, kUp)},
       {release(keys, 1), repeat(keys, 1, kUp)},
       {kUp},
       {}},
      {"a repeat alone inside one frame presses nothing", {repeat(keys, 1, kUp)}, {}, {}, {}},
      {"a tap then focus lost inside one frame: let go as ever",
       {press(keys, 1, kUp), release(keys, 1), releaseDevice(keys)},
       {},
       {},
       {}},
      {"focus lost takes the keyboard's taps alone",
       {press(keys, 1, kUp), release(keys, 1), press(pad, 0, kReturn), release(pad, 0),
        releaseDevice(keys)},
       {},
       {kReturn},
       {}},
      {"a tap between two frames, with another code held",
       {press(pad, 0, kReturn)},
       {press(keys, 1, kUp), release(keys, 1)},
       {kReturn},
       {kReturn, kUp}},
  };
  for (const Case& c : cases) {
    HeldInputs inputs;
    play(inputs, c.steps);
    // This check is itself the first frame's read and uses up any unread tap, so it must run
    // exactly once, between the two calls to play.
    EXPECT_EQ(codesDown(inputs), c.firstFrame) << c.name << ": first frame";
    play(inputs, c.between);
    // With no steps in between, this shows what survives a read: a held key stays down, a tap is
    // gone.
    EXPECT_EQ(codesDown(inputs), c.secondFrame) << c.name << ": second frame";
  }
}

// The list covers just below the table, the no-code value 0, the first index past the end and one
// far beyond it. Return is held meanwhile, so the table is not merely empty.
TEST(HeldInputs, CodesOutsideTheTableAreNeverDown) {
  HeldInputs inputs;
  inputs.press(InputSource{0, 1}, kReturn);
  for (int code : {-1, 0, kKeyCodeCount, 1000}) {
    EXPECT_FALSE(inputs.isDown(code)) << "code " << code;
  }
}

// A source is the pair of device and part: {0, 1} holding Return says nothing about {1, 1}.
// Pressing code 0 leaves {0, 2} holding nothing.
TEST(HeldInputs, KnowsWhichSourcesHoldACode) {
  HeldInputs inputs;
  inputs.press(InputSource{0, 1}, kReturn);
  inputs.press(InputSource{0, 2}, 0);
  EXPECT_TRUE(inputs.holds(InputSource{0, 1}));
  EXPECT_FALSE(inputs.holds(InputSource{0, 2})) << "pressed no code";
  EXPECT_FALSE(inputs.holds(InputSource{1, 1})) << "the same part of another device";
}

// insert reports false for a number already in the set, so a reused one fails at the call that
// returned it. The numbers need only be distinct within one table; their order and starting value
// are left open.
TEST(HeldInputs, EveryDeviceGetsANumberOfItsOwn) {
  HeldInputs inputs;
  std::set<int> given;
  for (int device = 0; device < 100; ++device) {
    EXPECT_TRUE(given.insert(inputs.newDevice()).second) << "device " << device;
  }
}

}  // namespace
}  // namespace platform
