// While its window is minimised or out of focus the game runs no frame: it sleeps, the
// glide stands still, and once active again it carries on from where it stood.
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "game_test.h"

namespace e2e {
namespace {

class InactiveWindowTest : public GameTest {
 protected:
  // Launches the game and goes on to the conquest screen; nullptr on failure (reported).
  RunningGame* onConquestScreen() {
    RunningGame* game = launchReady();
    if (game == nullptr || !showsSteadily(*game, screens_->title(), "title")) {
      ADD_FAILURE() << "the game did not reach its title screen";
      return nullptr;
    }
    if (!pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest")) {
      ADD_FAILURE() << "the game did not reach its conquest screen";
      return nullptr;
    }
    return game;
  }

  // The glide positions on the top row, in order, as each new one is seen, until `count`
  // different ones in a row have been seen or `last` shows up. The third of three seen after
  // a key went down was drawn in a frame that began after it (each frame reads the keys
  // first): so the game has had that key.
  std::vector<int> watchGlide(RunningGame& game, std::size_t count, int last) {
    const std::vector<int> positions = {410, 415, 418, 419, 420, 470, 475, 478, 479, 480};
    std::vector<int> seen;
    const auto deadline = std::chrono::steady_clock::now() + kFrameTimeout;
    while (seen.size() < count && (seen.empty() || seen.back() != last) &&
           std::chrono::steady_clock::now() < deadline) {
      const std::optional<int> x = protagonistX(game, positions);
      if (x && (seen.empty() || seen.back() != *x)) {
        seen.push_back(*x);
      }
    }
    return seen;
  }

  // The game presents no frame over the stretch of wall time.
  static bool presentsNothingFor(RunningGame& game, std::chrono::milliseconds stretch) {
    const std::size_t before = game.framesPresented();
    std::this_thread::sleep_for(stretch);
    return game.framesPresented() == before;
  }

  // CPU time the game uses over the given stretch of wall time, as a share of one core.
  static double cpuShare(RunningGame& game, std::chrono::milliseconds stretch) {
    const long before = game.process().cpuTicks();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(stretch);
    const long after = game.process().cpuTicks();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(after - before) / sysconf(_SC_CLK_TCK) / seconds;
  }
};

// Measured here: about 0.27 of a core while running on Xvfb's software renderer, 0.00 while
// minimised; the Windows build under Wine about 1.6 running and up to 0.027 minimised, with
// the other suites busy beside it. A game still running its frames unseen would stay near
// the running figure. (The figures come in ticks of 1/100 s: 0.02 over the 1.5 s is three.)
constexpr double kMaximumMinimisedCpuShare = 0.05;

TEST_F(InactiveWindowTest, MinimisedItUsesNextToNoCpuAndRestoredItCarriesOn) {
  RunningGame* game = onConquestScreen();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(pressUntilShown(*game, "Right", screens_->conquest(kStartX + kTile), "one tile"));
  const double running = cpuShare(*game, 1500ms);

  ASSERT_TRUE(game->minimise()) << "openbox did not minimise the window";
  // Answered once the game has handled the events before it: it has seen the minimise.
  ASSERT_TRUE(game->ping()) << "the minimised game did not answer a ping";
  const double minimised = cpuShare(*game, 1500ms);
  EXPECT_LE(minimised, kMaximumMinimisedCpuShare) << "CPU share of one core while minimised, got "
                                                  << minimised << " (running: " << running << ")";
  RecordProperty("cpu_share_running", std::to_string(running));
  RecordProperty("cpu_share_minimised", std::to_string(minimised));

  ASSERT_TRUE(game->restore()) << "openbox did not restore the window";
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX + kTile), "where it stood"));
  EXPECT_TRUE(pressUntilShown(*game, "Right", screens_->conquest(kStartX + 2 * kTile),
                              "moving on after restore"));
}

// Minimised while a second tile is queued, the game stands still: after half a second
// minimised, the frames after restore still walk the second tile instead of showing it done.
TEST_F(InactiveWindowTest, MinimisedAQueuedGlideWaitsAndIsWalkedAfterRestore) {
  RunningGame* game = onConquestScreen();
  ASSERT_NE(game, nullptr);
  // Minimise within the first tile; when that came too late (on a busy machine the second
  // tile may begin first), walk back and try again.
  std::optional<int> frozenAt;
  for (int attempt = 0; attempt < 3 && !frozenAt; ++attempt) {
    ASSERT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "start cell"));
    // Caught at the first glide's first frames, stopped, then let go of while it glides on.
    const bool caught =
        stopAtGlideFrame(*game, "Right", {kGlideRightX[0], kGlideRightX[1]}).has_value();
    if (caught) {
      game->process().sendSignal(SIGCONT);
    }
    if (!caught || !releaseDuringGlide(*game, "Right", {410, 415, 418, 419, 420})) {
      ASSERT_TRUE(walkBackToStart(*game, "Right", {kStartX + kTile}));
      continue;
    }
    game->keyDown("Right");
    const std::vector<int> afterPress = watchGlide(*game, 3, kStartX + 2 * kTile);
    // Held still while the window manager minimises it, so that the game notices at once.
    game->process().sendSignal(SIGSTOP);
    const std::optional<int> x =
        protagonistX(*game, {410, 415, 418, 419, 420, 430, 460, 465, 468, 469, 470, 480});
    game->keyUp("Right");
    const bool minimised = game->minimise();
    game->process().sendSignal(SIGCONT);
    ASSERT_TRUE(minimised) << "openbox did not minimise the window";
    // Three glide frames seen after the second press, the last of the first tile or the
    // second's: else the harness came late, and it walks back and tries again.
    if (afterPress.size() == 3 && x && *x <= kStartX + kTile) {
      frozenAt = x;
    } else {
      ASSERT_TRUE(game->restore()) << "openbox did not restore the window";
      ASSERT_TRUE(walkBackToStart(*game, "Right", {kStartX + kTile, kStartX + 2 * kTile}));
    }
  }
  ASSERT_TRUE(frozenAt.has_value()) << "could not minimise before the second tile in three tries";
  // Once it has answered a ping sent after the minimise, the game has seen it: from then on
  // it presents no frame, for thirty frames' time, in which both tiles would be walked.
  ASSERT_TRUE(game->ping()) << "the minimised game did not answer a ping";
  EXPECT_TRUE(presentsNothingFor(*game, 500ms)) << "frames presented while minimised";

  ASSERT_TRUE(game->restore()) << "openbox did not restore the window";
  const std::vector<int> afterRestore = watchGlide(*game, 20, kStartX + 2 * kTile);
  std::string seen;
  for (int x : afterRestore) {
    seen += std::to_string(x) + " ";
  }
  ASSERT_FALSE(afterRestore.empty()) << "no conquest frame after restore";
  EXPECT_LT(afterRestore.front(), kStartX + 2 * kTile)
      << "expected the second tile still to be walked after restore (from x " << *frozenAt
      << "), got positions: " << seen;
  EXPECT_EQ(afterRestore.back(), kStartX + 2 * kTile) << "expected to end at x 480, got: " << seen;
}

// The window stays in view while another program has the focus, so the frozen glide can be
// watched: it stands still between two cells, and finishes once the focus is back.
TEST_F(InactiveWindowTest, OutOfFocusAGlideStandsStillAndFinishesWhenTheFocusReturns) {
  RunningGame* game = onConquestScreen();
  ASSERT_NE(game, nullptr);

  // Take the focus early in a glide; when that came too late to stop it between two cells,
  // walk back and try again.
  std::optional<int> stoodAt;
  for (int attempt = 0; attempt < 3 && !stoodAt; ++attempt) {
    ASSERT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "start cell"));
    // Held still at an early frame of the glide while the focus moves, so that the game
    // notices within a frame.
    if (!stopAtGlideFrame(*game, "Right", {kGlideRightX[0], kGlideRightX[1], kGlideRightX[2]})) {
      ASSERT_TRUE(walkBackToStart(*game, "Right", {kStartX + kTile}));
      continue;
    }
    game->keyUp("Right");
    const bool focusGone = game->loseFocus();
    game->process().sendSignal(SIGCONT);
    ASSERT_TRUE(focusGone) << "the game's window kept the focus";
    const std::optional<int> x = settledProtagonistX(*game, {410, 415, 418, 419, 420});
    ASSERT_TRUE(x.has_value()) << "expected the protagonist to settle once the focus was gone";
    if (*x < kStartX + kTile) {
      stoodAt = x;
    } else {
      ASSERT_TRUE(game->restore()) << "openbox did not give the focus back";
      ASSERT_TRUE(walkBackToStart(*game, "Right", {kStartX + kTile}));
    }
  }
  ASSERT_TRUE(stoodAt.has_value()) << "could not take the focus mid-glide in three tries";
  // Settled between two cells, where an active game never stays, and no frame presented for
  // thirty frames' time.
  ASSERT_TRUE(game->ping()) << "the paused game did not answer a ping";
  EXPECT_TRUE(presentsNothingFor(*game, 500ms)) << "frames presented while out of focus";
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(*stoodAt), "still standing", 2s));

  ASSERT_TRUE(game->restore()) << "openbox did not give the focus back";
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX + kTile), "glide finished"));
}

}  // namespace
}  // namespace e2e
