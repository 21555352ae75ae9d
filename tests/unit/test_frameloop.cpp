// Start-up, the frame loop and shut-down, as the platform sees them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fresh_process.h"
#include "game_run.h"

namespace {
using scripted::Op;

// Reduces the recorded calls to their kinds, so a whole sequence can be compared in one step.
// Arguments and texts are dropped here and have to be checked on the calls themselves.
std::vector<Op> opsOf(const std::vector<scripted::Call>& calls) {
  std::vector<Op> ops;
  for (const scripted::Call& call : calls) {
    ops.push_back(call.op);
  }
  return ops;
}

// Keeps the recorded order while picking out one frame's calls. The count goes up once a frame is
// presented, so the pump and stop after the last of two frames are filed under frame 2.
std::vector<Op> opsInFrame(int frame) {
  std::vector<Op> ops;
  for (const scripted::Call& call : scripted::calls()) {
    if (call.frame == frame) {
      ops.push_back(call.op);
    }
  }
  return ops;
}

TEST(FrameLoop, StartUpConfiguresTheWindowThenLoadsTheSixImagesInOrder) {
  inFreshProcess([] {
    // An empty script has no frame to play, so the log holds start-up, then the one pump that ends
    // the loop, then the stop.
    EXPECT_EQ(runFrames({}).exitCode, 0);
    const std::vector<scripted::Call>& calls = scripted::calls();
    const std::vector<Op> expectedOps = {
        Op::kSetWindowTitle, Op::kSetWindowed, Op::kSetScreenMode,
        Op::kSetLogging,     Op::kStart,       Op::kDrawToBackBuffer,
        Op::kLoadImage,      Op::kLoadImage,   Op::kLoadImage,
        Op::kLoadImage,      Op::kLoadImage,   Op::kLoadImage,
        Op::kPumpEvents,     Op::kStop,
    };
    // This must be an ASSERT: the checks below index into calls, and only a log of exactly these
    // fourteen entries makes those indices valid.
    ASSERT_EQ(opsOf(calls), expectedOps);
    EXPECT_EQ(calls[0].text, "Quillmoor");
    EXPECT_EQ(calls[1].args, std::vector<int>({1}));
    EXPECT_EQ(calls[2].args, std::vector<int>({960, 540, 32, 60}));
    EXPECT_EQ(calls[3].args, std::vector<int>({0}));
    const std::vector<std::string> expectedPaths = {
        "01_Images/title_back.png",    "01_Images/conquest_back.png",
        "01_Images/terminal_back.png", "01_Images/move_area.png",
        "01_Images/not_move_area.png", "01_Images/protagonist_front.png",
    };
    for (std::size_t i = 0; i < expectedPaths.size(); ++i) {
      // Six calls, indices 0 to 5, come before the first load, so image i sits at 6 + i. The last
      // one, i = 5, is calls[11], just before the pump at 12.
      EXPECT_EQ(calls[6 + i].text, expectedPaths[i]) << "image " << i;
    }
  });
}

TEST(FrameLoop, AFrameClearsReadsKeysRunsTheSceneThenPresents) {
  inFreshProcess([] {
    EXPECT_EQ(runFrames({"", ""}).exitCode, 0);
    // The title scene is showing, which is why a single draw appears. Escape is tested between the
    // pump and the clear, so a frame that ends the game leaves the screen untouched.
    const std::vector<Op> frameBody = {Op::kPumpEvents,   Op::kIsKeyDown, Op::kClearScreen,
                                       Op::kReadKeyboard, Op::kDrawImage, Op::kPresentFrame};
    EXPECT_EQ(opsInFrame(0), frameBody);
    EXPECT_EQ(opsInFrame(1), frameBody);
    // The third pump finds the script used up and ends the loop before the key test.
    EXPECT_EQ(opsInFrame(2), std::vector<Op>({Op::kPumpEvents, Op::kStop}));
    for (const scripted::Call& call : scripted::calls()) {
      if (call.op == Op::kIsKeyDown) {
        EXPECT_EQ(call.args, std::vector<int>({0x01})) << "only Escape is tested at the top";
      }
    }
  });
}

struct EndCase {
  const char* behaviour;
  std::vector<std::string> keysDown;
  int startResult;
  int framesBeforeClose;  // -1: as many as keysDown has
  int exitCode;
  int framesPresented;
  // The tail of the log; its length decides how many calls are compared.
  std::vector<Op> lastOps;
};

TEST(FrameLoop, EndsOnEscapeOnCloseAndOnFailedStart) {
  // The tails tell the endings apart. Escape leaves a key test between pump and stop, while a
  // close goes straight from pump to stop, although the third row also has Escape down in that
  // frame. After a failed start the log ends at kStart, so neither a load nor a stop may follow.
  const EndCase cases[] = {
      {"Escape held at start: no frame is drawn",
       {"Escape"},
       0,
       -1,
       0,
       0,
       {Op::kPumpEvents, Op::kIsKeyDown, Op::kStop}},
      {"Escape in a later frame ends before that frame",
       {"", "Return", "Escape"},
       0,
       -1,
       0,
       2,
       {Op::kPumpEvents, Op::kIsKeyDown, Op::kStop}},
      {"a closed window ends the loop without testing Escape",
       {"", "", "Escape"},
       0,
       2,
       0,
       2,
       {Op::kPresentFrame, Op::kPumpEvents, Op::kStop}},
      {"a failed start returns -1 and nothing runs after it",
       {"", ""},
       -1,
       -1,
       -1,
       0,
       {Op::kSetLogging, Op::kStart}},
  };
  for (const EndCase& c : cases) {
    inFreshProcess([&] {
      scripted::Script script;
      script.keysDown = c.keysDown;
      script.startResult = c.startResult;
      script.framesBeforeClose = c.framesBeforeClose;
      EXPECT_EQ(runScript(script).exitCode, c.exitCode) << c.behaviour;
      EXPECT_EQ(scripted::framesRun(), c.framesPresented) << c.behaviour;
      const std::vector<Op> ops = opsOf(scripted::calls());
      // Takes the last lastOps.size() calls, so the log must be at least that long. The cast to a
      // signed type keeps the iterator arithmetic signed.
      const std::vector<Op> last(ops.end() - static_cast<long>(c.lastOps.size()), ops.end());
      EXPECT_EQ(last, c.lastOps) << c.behaviour;
    });
  }
}

TEST(FrameLoop, MissingImagesDrawNothingAndTheGameRunsOn) {
  inFreshProcess([] {
    scripted::Script script;
    // Return is released between presses because a held key switches screens once. The presses in
    // frames 1, 3 and 5 show their new screens in frames 2, 4 and 6.
    script.keysDown = {"", "Return", "", "Return", "", "Return", ""};
    script.failingImages = {"title_back.png", "conquest_back.png", "terminal_back.png",
                            "move_area.png",  "not_move_area.png", "protagonist_front.png"};
    EXPECT_EQ(runScript(script).exitCode, 0);
    EXPECT_EQ(scripted::framesRun(), 7);
    // A conquest frame makes 74 draws: one background, 9 * 8 = 72 tiles and the protagonist.
    // Failed images do not lower the count, since the draw calls are still made.
    const std::size_t expectedDraws[] = {1, 1, 74, 74, 1, 1, 1};  // title, conquest, terminal
    for (int frame = 0; frame < 7; ++frame) {
      EXPECT_EQ(scripted::drawsInFrame(frame).size(), expectedDraws[frame]) << "frame " << frame;
    }
    for (const scripted::Call& call : scripted::calls()) {
      if (call.op == Op::kDrawImage) {
        // The arguments are x, y, handle and transparency flag, so index 2 is the handle.
        EXPECT_EQ(call.args[2], -1) << "a failed image must be drawn with the invalid handle";
      }
    }
  });
}

}  // namespace
