// A display that goes away ends the game: the X server stopped under it, whether it was
// running its frames, paused, or standing on a still screen, the game ends at once and gives
// back the single-copy lock, so the next start, on another display, is not refused.
#include <signal.h>

#include <string>

#include "game_test.h"

namespace e2e {
namespace {

// The game's exit status when its display has gone (platform/host/display_connection.h).
constexpr int kDisplayLostStatus = 1;
// "At once", with room for a loaded machine: the game notices at its next look at the
// display (every frame, or at once from its paused sleep); a game that did not end stays on
// for good.
constexpr auto kDisplayLossBound = 5s;

class DisplayLossTest;

struct DisplayLossCase {
  const char* name;
  // Brings the game, on its conquest screen, to the state the case stops the X server in;
  // false when it could not (reported). The game may be left stopped (SIGSTOP): it is let go
  // once the server is gone.
  bool (DisplayLossTest::*bringTo)(RunningGame& game);
  bool needsPresents;  // steps the game frame by frame (RunningGame::stepOneFrame)
};

void PrintTo(const DisplayLossCase& lossCase, std::ostream* out) {
  *out << lossCase.name;
}

class DisplayLossTest : public GameTest, public ::testing::WithParamInterface<DisplayLossCase> {
 public:
  // Stopped at one of the first frames of a glide, Right held: let go, it draws the rest.
  bool midGlide(RunningGame& game) {
    const std::vector<int> glide = glideRightFrom(kStartX);
    if (!stopAtGlideFrame(game, "Right", {glide[0], glide[1], glide[2]})) {
      ADD_FAILURE() << "the game could not be stopped mid-glide";
      return false;
    }
    return true;
  }
  // Paused: another window has the keyboard, and the game has handled that (it answers from
  // its sleep).
  bool paused(RunningGame& game) {
    if (!game.loseFocus() || !game.ping()) {
      ADD_FAILURE() << "the game's window kept the focus or stopped answering";
      return false;
    }
    return true;
  }
  // Active, on a screen that stands still: the game runs its frames and draws none.
  bool stillScreen(RunningGame& game) {
    return showsSteadily(game, screens_->conquest(kStartX), "still conquest screen") &&
           game.framesHaveRun(3);
  }
};

const DisplayLossCase kDisplayLossCases[] = {
    {"WhileItRunsItsFrames", &DisplayLossTest::midGlide, true},
    {"WhilePaused", &DisplayLossTest::paused, false},
    {"OnAStillScreen", &DisplayLossTest::stillScreen, false},
};

TEST_P(DisplayLossTest, EndsTheGameAtOnceAndFreesTheLock) {
  const DisplayLossCase& lossCase = GetParam();
  if (lossCase.needsPresents) {
    if (const auto why = gameLaunch().whyNot(Limit::kNoPresentShim)) {
      GTEST_SKIP() << "stopping the game at a glide frame needs its presents: " << *why;
    }
  }
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest"));
  ASSERT_TRUE((this->*lossCase.bringTo)(*game));

  session_->stopServer();
  game->process().sendSignal(SIGCONT);
  EXPECT_TRUE(exitsWith(*game, kDisplayLostStatus, kDisplayLossBound));

  // The lock it held is free: a new copy on another display starts and plays.
  session_->startServer();
  RunningGame* next = launchReady();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(showsSteadily(*next, screens_->title(), "the next copy's title"));
  EXPECT_TRUE(pressUntilExit(*next, "Escape", 0));
}

INSTANTIATE_TEST_SUITE_P(XServerStopped, DisplayLossTest, ::testing::ValuesIn(kDisplayLossCases),
                         [](const ::testing::TestParamInfo<DisplayLossCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
