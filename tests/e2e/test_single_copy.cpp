// Only one copy runs at a time: a second one exits with -1 without showing a window, and the
// lock is gone once the first copy has ended, however it ended.
#include <signal.h>

#include "game_test.h"

namespace e2e {
namespace {

// Drives several copies of the game through one session and checks how each start turns out. One
// test holds the first copy on its title while a second starts and ends. The other ends the first
// copy, by key or by signal, then expects the next one to reach its title and quit as usual.
class SingleCopyTest : public GameTest {};

TEST_F(SingleCopyTest, ASecondCopyExitsWithMinusOneAndNeverCreatesAWindow) {
  RunningGame* first = launchReady();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(showsSteadily(*first, screens_->title(), "first copy's title"));

  session_->client().takeCreatedWindows();  // forget the first copy's windows
  RunningGame& second = launch();
  // An exit status keeps only the low 8 bits, so -1 arrives as 255.
  EXPECT_TRUE(exitsWith(second, 255)) << "-1 as an exit status";
  // Taken after the exit, so a window that was opened and closed again while the copy ran still
  // counts.
  const std::vector<Window> created = session_->client().takeCreatedWindows();
  EXPECT_TRUE(created.empty()) << "expected no new top-level window while the second copy ran, got "
                               << created.size();
  // The first copy carries on undisturbed.
  EXPECT_TRUE(
      pressUntilShown(*first, "Return", screens_->conquest(kStartX), "first copy's conquest"));
}

// `end` must return only once the process is gone, because the test launches the next copy
// straight after it.
struct FirstCopyEnd {
  const char* name;
  void (*end)(RunningGame&);
};

void PrintTo(const FirstCopyEnd& end, std::ostream* out) {
  *out << end.name;
}

void quitWithEscape(RunningGame& game) {
  game.keyDown("Escape");
  EXPECT_TRUE(game.process().waitForExit(kExitTimeout).has_value()) << "the first copy still runs";
  // Released after the exit, so that the key is not still down when the next copy starts.
  game.keyUp("Escape");
}

void killOutright(RunningGame& game) {
  // SIGKILL can't be caught, so the game gets no chance to run any cleanup of its own.
  game.process().sendSignal(SIGKILL);
  EXPECT_TRUE(game.process().waitForExit(kExitTimeout).has_value()) << "the first copy still runs";
}

class AfterTheFirstCopyTest : public GameTest,
                              public ::testing::WithParamInterface<FirstCopyEnd> {};

TEST_P(AfterTheFirstCopyTest, ANewCopyStartsNormally) {
  RunningGame* first = launchReady();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(showsSteadily(*first, screens_->title(), "first copy's title"));
  GetParam().end(*first);

  RunningGame* next = launchReady();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(showsSteadily(*next, screens_->title(), "new copy's title"));
  EXPECT_TRUE(pressUntilExit(*next, "Escape", 0));
}

INSTANTIATE_TEST_SUITE_P(WaysTheFirstEnds, AfterTheFirstCopyTest,
                         ::testing::Values(FirstCopyEnd{"QuitWithEscape", quitWithEscape},
                                           FirstCopyEnd{"KilledWithSigkill", killOutright}),
                         [](const ::testing::TestParamInfo<FirstCopyEnd>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
