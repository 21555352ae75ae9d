// A key pressed and let go before a frame read the keys is not lost: taps as `xdotool key`
// makes them (down and up within a millisecond) on the conquest screen, each counted as one
// press of the frame that reads them, however many came inside it and however long that
// frame was held up.
#include <signal.h>

#include <string>
#include <vector>

#include "game_test.h"

namespace e2e {
namespace {

struct TapCase {
  const char* name;
  std::vector<std::string> taps;  // the keys one `xdotool key` taps, one after another
  // The game stopped (SIGSTOP) across the taps, as a frame the system holds up: it then
  // takes every one of them in the same frame.
  bool gameStoppedAcross;
};

void PrintTo(const TapCase& tapCase, std::ostream* out) {
  *out << tapCase.name;
}

const TapCase kTapCases[] = {
    {"ATapInsideOneFrameMovesOneTile", {"Right"}, false},
    {"TwoTapsInsideOneFrameAreOnePress", {"Right", "Right"}, true},
    {"ATapInsideASlowFrameMovesOneTile", {"Right"}, true},
};

class QuickTapTest : public GameTest, public ::testing::WithParamInterface<TapCase> {
 protected:
  // `xdotool key` itself on the session's display, without a pause between the keys.
  ::testing::AssertionResult xdotoolTaps(const std::vector<std::string>& keys) {
    LaunchOptions options;
    options.arguments = {"/usr/bin/xdotool", "key", "--delay", "0"};
    options.arguments.insert(options.arguments.end(), keys.begin(), keys.end());
    options.environment = {{"DISPLAY", session_->displayName()}};
    options.outputFile = session_->scratchDirectory() + "/xdotool.log";
    ChildProcess xdotool(options);
    const std::optional<ExitStatus> status = xdotool.waitForExit(kExitTimeout);
    if (!status || !status->exited || status->code != 0) {
      return ::testing::AssertionFailure()
             << "xdotool key: " << (status ? status->describe() : "still running");
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_P(QuickTapTest, MovesTheProtagonistOneTile) {
  const TapCase& tapCase = GetParam();
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest"));

  if (tapCase.gameStoppedAcross) {
    game->process().sendSignal(SIGSTOP);
  }
  const ::testing::AssertionResult tapped = xdotoolTaps(tapCase.taps);
  if (tapCase.gameStoppedAcross) {
    game->process().sendSignal(SIGCONT);
  }
  ASSERT_TRUE(tapped);
  // Where it comes to rest once frames have run after the taps: one tile on, not none (the
  // taps lost) and not two (two taps of one frame taken for two presses).
  EXPECT_EQ(settledProtagonistX(*game, {kStartX, kStartX + kTile, kStartX + 2 * kTile}),
            kStartX + kTile);
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX + kTile), "one tile on"));
}

INSTANTIATE_TEST_SUITE_P(Taps, QuickTapTest, ::testing::ValuesIn(kTapCases),
                         [](const ::testing::TestParamInfo<TapCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
