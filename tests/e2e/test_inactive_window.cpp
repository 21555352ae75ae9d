// While its window is minimised or out of focus the game runs no frame: it sleeps, the
// glide stands still, and once active again it carries on from where it stood.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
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
// minimised, the frames after restore walk the second tile, one after another, instead of
// showing it done.
TEST_F(InactiveWindowTest, MinimisedAQueuedGlideWaitsAndIsWalkedAfterRestore) {
  RunningGame* game = onConquestScreen();
  ASSERT_NE(game, nullptr);
  const std::vector<int> firstTile = glideRightFrom(kStartX);
  const std::vector<int> secondTile = glideRightFrom(kStartX + kTile);
  // The game is stopped at the first glide frame with Right down and let through a frame at a
  // time from there. Each key change is sent while it is stopped, and the second frame after
  // it has read it (the first may have taken its keys before): so Right is read up by the
  // glide's third picture at the latest and pressed again by its fifth, while the first tile
  // is still being walked, which queues the second. When the harness came too late to stop
  // the game after one frame, it walks back to the start cell and tries again.
  ASSERT_GE(firstTile.size(), 5u) << "a glide of five pictures at least, to queue within it";
  // What must follow, frame by frame, once the window is back: the rest of the first tile,
  // then the second.
  std::vector<int> walkedAfterRestore(firstTile.begin() + 5, firstTile.end());
  walkedAfterRestore.insert(walkedAfterRestore.end(), secondTile.begin(), secondTile.end());
  std::optional<std::vector<int>> afterRestore;
  for (int attempt = 0; attempt < 3 && !afterRestore; ++attempt) {
    ASSERT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "start cell"));
    std::optional<std::vector<int>> released;
    std::optional<std::vector<int>> pressed;
    if (stopAtGlideFrame(*game, "Right", {firstTile[0]})) {
      game->keyUp("Right");
      released = stepFrames(*game, 2, firstTile);
      if (released) {
        game->keyDown("Right");
        pressed = stepFrames(*game, 2, firstTile);
      }
    }
    game->keyUp("Right");
    if (!pressed) {
      ASSERT_TRUE(walkBackToStart(*game, "Right", {kStartX + kTile, kStartX + 2 * kTile}));
      continue;
    }
    ASSERT_EQ(*released, (std::vector<int>{firstTile[1], firstTile[2]}))
        << "the first tile's glide, Right let go";
    ASSERT_EQ(*pressed, (std::vector<int>{firstTile[3], firstTile[4]}))
        << "the first tile's glide, Right pressed again";
    // Minimised while stopped, so that the game takes it in its next frame.
    const bool minimised = game->minimise();
    game->process().sendSignal(SIGCONT);
    ASSERT_TRUE(minimised) << "openbox did not minimise the window";
    // Once it has answered a ping sent after the minimise, the game has seen it. The check
    // is a stretch of time in which nothing may happen: no frame presented for thirty
    // frames' time, in which the second tile would be walked several times over.
    ASSERT_TRUE(game->ping()) << "the minimised game did not answer a ping";
    EXPECT_TRUE(presentsNothingFor(*game, 500ms)) << "frames presented while minimised";

    // Asked to restore while stopped, then let through a frame at a time until it stands one
    // tile on. The restored window is drawn afresh, so the first frames may show it standing
    // where it was minimised.
    game->process().sendSignal(SIGSTOP);
    game->askToRestore();
    std::vector<int> positions = {firstTile[4]};
    positions.insert(positions.end(), walkedAfterRestore.begin(), walkedAfterRestore.end());
    afterRestore = stepFrames(*game, walkedAfterRestore.size() + 3, positions, secondTile.back());
    game->process().sendSignal(SIGCONT);
    ASSERT_TRUE(game->restore()) << "openbox did not restore the window";
    if (!afterRestore) {
      ASSERT_TRUE(walkBackToStart(*game, "Right", {kStartX + kTile, kStartX + 2 * kTile}));
    }
  }
  ASSERT_TRUE(afterRestore.has_value())
      << "could not queue the second tile and step it after restore in three tries";
  // After any frames still where it stood, every frame of the rest of the walk in order:
  // none walked while minimised, none skipped, none repeated.
  std::string seen;
  for (int x : *afterRestore) {
    seen += std::to_string(x) + " ";
  }
  const auto walked = std::find_if(afterRestore->begin(), afterRestore->end(),
                                   [&](int x) { return x != firstTile[4]; });
  EXPECT_EQ(std::vector<int>(walked, afterRestore->end()), walkedAfterRestore)
      << "the rest of the walk after restore, got: " << seen;
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX + 2 * kTile), "second tile done"));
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
    const std::vector<int> glide = glideRightFrom(kStartX);
    if (!stopAtGlideFrame(*game, "Right", {glide[0], glide[1], glide[2]})) {
      ASSERT_TRUE(walkBackToStart(*game, "Right", {kStartX + kTile}));
      continue;
    }
    game->keyUp("Right");
    const bool focusGone = game->loseFocus();
    game->process().sendSignal(SIGCONT);
    ASSERT_TRUE(focusGone) << "the game's window kept the focus";
    const std::optional<int> x = settledProtagonistX(*game, glide);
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
