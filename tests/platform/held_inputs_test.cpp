// The table of held codes every input source feeds: a code is down while any source holds it,
// repeats are never new presses, and a device lets go of all its sources at once.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "03_otherclasses/keycodes.h"
#include "platform/sdl/held_inputs.h"

namespace platform {
namespace {

using keycode::kLeft;
using keycode::kReturn;
using keycode::kUp;

// A press and a repeat both end in HeldInputs::press and differ only in its third argument; the
// two releases differ in whether one source or a whole device lets go.
enum class Op { kPress, kRepeat, kRelease, kReleaseDevice };

// One call on the table, written as data so that a case can list its calls in order. Fields an
// operation has no use for are left 0 by the helpers below.
struct Step {
  Op op;
  int device;
  int part;
  int code;
};

Step press(int device, int part, int code) {
  return {Op::kPress, device, part, code};
}
Step repeat(int device, int part, int code) {
  return {Op::kRepeat, device, part, code};
}
// Takes no code: the table itself has to know what the source was holding, so a release names only
// device and part.
Step release(int device, int part) {
  return {Op::kRelease, device, part, 0};
}
Step releaseDevice(int device) {
  return {Op::kReleaseDevice, device, 0, 0};
}

// Applies the steps in order to the one table passed in, so what an earlier step left held is the
// starting point of the next.
void play(HeldInputs& inputs, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    const InputSource source{step.device, step.part};
    switch (step.op) {
      case Op::kPress:
        inputs.press(source, step.code);
        break;
      case Op::kRepeat:
        inputs.press(source, step.code, true);
        break;
      case Op::kRelease:
        inputs.release(source);
        break;
      case Op::kReleaseDevice:
        inputs.releaseDevice(step.device);
        break;
    }
  }
}

// The codes down, as fill and isDown both see them.
std::set<int> codesDown(const HeldInputs& inputs) {
  KeySnapshot snapshot;
  // 7 is neither up (0) nor down (1), so an entry that fill skips keeps it and fails the check for
  // at most 1 below. Starting from zeros, a skipped entry would pass for a key that is up.
  snapshot.fill(7);
  inputs.fill(snapshot);
  std::set<int> down;
  for (int code = 0; code < kKeyCodeCount; ++code) {
    EXPECT_EQ(snapshot[code] == 1, inputs.isDown(code))
        << "fill and isDown disagree on 0x" << std::hex << code;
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
    // Compared as a whole set, so a code left down by mistake fails a case just as a missing one
    // does.
    std::set<int> downAfter;
  };
  // Plain labels picked for the cases, not numbers from newDevice. A source is the pair of device
  // and part: {1, 3} and {2, 3} hold kReturn separately, and releasing the first leaves it down.
  const int keys = 0;
  const int pad = 1;
  const int otherPad = 2;
  const Case cases[] = {
      {"two keys share a code, one let go",
       {press(keys, 1, kReturn), press(keys, 2, kReturn), release(keys, 2)},
       {kReturn}},
      {"two keys share a code, both let go",
       {press(keys, 1, kReturn), press(keys, 2, kReturn), release(keys, 2), release(keys, 1)},
       {}},
      {"a key and a pad button share a code",
       {press(keys, 1, kReturn), press(pad, 0, kReturn), release(keys, 1)},
       {kReturn}},
      {"a second press of a held source needs one release",
       {press(keys, 1, kReturn), press(keys, 1, kReturn), release(keys, 1)},
       {}},
      {"a repeat alone presses nothing", {repeat(keys, 1, kReturn)}, {}},
      {"a repeat of a held source needs no release of its own",
       {press(keys, 1, kReturn), repeat(keys, 1, kReturn), release(keys, 1)},
       {}},
      {"a repeat never moves a source to another code",
       {press(pad, 9, kUp), repeat(pad, 9, kLeft)},
       {kUp}},
      {"a source moved to another code gives up the first",
       {press(pad, 9, kUp), press(pad, 9, kLeft)},
       {kLeft}},
      {"a press of no code lets go", {press(pad, 9, kUp), press(pad, 9, 0)}, {}},
      {"a device lets go of its own sources only",
       {press(pad, 0, kReturn), press(pad, 9, kUp), press(otherPad, 0, kReturn),
        press(keys, 1, kLeft), releaseDevice(pad)},
       {kReturn, kLeft}},
      {"the same part of two devices is two sources",
       {press(pad, 3, kReturn), press(otherPad, 3, kReturn), release(pad, 3)},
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
    // A new table for each case, since several cases end with sources still held.
    HeldInputs inputs;
    play(inputs, c.steps);
    EXPECT_EQ(codesDown(inputs), c.downAfter) << c.name;
  }
}

TEST(HeldInputs, CodesOutsideTheTableAreNeverDown) {
  HeldInputs inputs;
  // One code is held so that the table is not empty while the others are asked about.
  inputs.press(InputSource{0, 1}, kReturn);
  // -1 and kKeyCodeCount lie just outside the table on either side. 0 is a valid index but means
  // no code, so it must read as up too.
  for (int code : {-1, 0, kKeyCodeCount, 1000}) {
    EXPECT_FALSE(inputs.isDown(code)) << "code " << code;
  }
}

TEST(HeldInputs, KnowsWhichSourcesHoldACode) {
  HeldInputs inputs;
  inputs.press(InputSource{0, 1}, kReturn);
  // Code 0 is a press of nothing, so this source must not count as holding.
  inputs.press(InputSource{0, 2}, 0);
  EXPECT_TRUE(inputs.holds(InputSource{0, 1}));
  EXPECT_FALSE(inputs.holds(InputSource{0, 2})) << "pressed no code";
  EXPECT_FALSE(inputs.holds(InputSource{1, 1})) << "the same part of another device";
}

TEST(HeldInputs, EveryDeviceGetsANumberOfItsOwn) {
  HeldInputs inputs;
  std::set<int> given;
  for (int device = 0; device < 100; ++device) {
    // insert reports false in second for a number already in the set, so a repeat among the 100
    // fails at once. The values and their order are left open.
    EXPECT_TRUE(given.insert(inputs.newDevice()).second) << "device " << device;
  }
}

}  // namespace
}  // namespace platform
