// A window another window covered and uncovered shows its picture again at once: a paused game
// shows its last frame again without running a frame, and a running game on a still screen,
// which otherwise leaves the picture on screen as it is, draws and shows its frame.
#include <signal.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "game_test.h"

namespace e2e {
namespace {

constexpr std::uint32_t kCoverColour = 0x00C000;

class PausedWindowTest : public GameTest {
 protected:
  // The screen shows `expected` where the game's window lies, within the timeout.
  ::testing::AssertionResult screenShows(RunningGame& game, const Frame& expected,
                                         const std::string& what) {
    const auto deadline = std::chrono::steady_clock::now() + kFrameTimeout;
    std::optional<Frame> shot;
    while (std::chrono::steady_clock::now() < deadline) {
      shot = session_->client().screenOver(game.window());
      if (shot && *shot == expected) {
        return ::testing::AssertionSuccess();
      }
      std::this_thread::sleep_for(15ms);
    }
    if (!shot) {
      return ::testing::AssertionFailure() << what << ": the screen could not be read";
    }
    return ::testing::AssertionFailure()
           << what << ": not shown within "
           << std::chrono::duration_cast<std::chrono::seconds>(kFrameTimeout).count()
           << " s; last screenshot: " << describeDifference(expected, *shot, what);
  }

  // Lays a window over the game's until the screen shows it, asks `whileCovered`, and takes
  // the window away again.
  ::testing::AssertionResult coverAndUncover(RunningGame& game,
                                             const std::function<bool()>& whileCovered) {
    XClient& client = session_->client();
    const Window cover = client.coverWith(game.window(), kCoverColour);
    if (cover == 0) {
      return ::testing::AssertionFailure() << "could not lay a window over the game's";
    }
    const Frame covered(kScreenWidth, kScreenHeight, kCoverColour);
    ::testing::AssertionResult sawCover = screenShows(game, covered, "covered");
    const bool answered = !sawCover || whileCovered();
    client.removeWindow(cover);
    if (!sawCover) {
      return sawCover << " (the covering window never showed over the game's)";
    }
    return answered ? ::testing::AssertionSuccess()
                    : ::testing::AssertionFailure() << "while covered";
  }

  // Holds Right from the start cell and takes the focus away early in the glide; the frame
  // left on screen, if it is one of the glide's frames between the two cells.
  std::optional<int> pauseMidGlide(RunningGame& game) {
    // Held still while the focus moves, so that the game stops within a frame of it.
    if (!stopAtGlideFrame(game, "Right", {glide_[0], glide_[1], glide_[2]})) {
      return std::nullopt;
    }
    game.keyUp("Right");
    const bool focusGone = game.loseFocus();
    game.process().sendSignal(SIGCONT);
    if (!focusGone) {
      return std::nullopt;
    }
    const std::optional<int> x = settledProtagonistX(game, glide_);
    if (!x || *x == kStartX + kTile) {
      return std::nullopt;
    }
    return x;
  }

  // Restores the paused game, stopped, and lets it through one frame at a time: the glide
  // positions each frame shows until it stands one tile on. Nothing when the harness came
  // too late to stop the game after a frame (it is left running, and finishes the glide).
  std::optional<std::vector<int>> stepThroughTheGlide(RunningGame& game) {
    game.process().sendSignal(SIGSTOP);
    const bool restored = game.restore();
    std::optional<std::vector<int>> seen;
    if (restored) {
      seen = stepFrames(game, glide_.size(), glide_, kStartX + kTile);
    }
    game.process().sendSignal(SIGCONT);
    EXPECT_TRUE(restored) << "openbox did not give the focus back";
    return seen;
  }

  // The pictures of a glide to the right from the start cell.
  const std::vector<int> glide_ = glideRightFrom(kStartX);
};

TEST_F(PausedWindowTest, UncoveredItShowsItsLastFrameAndThenGlidesOn) {
  if (const auto why = gameLaunch().whyNot(Limit::kNoPresentShim)) {
    GTEST_SKIP() << *why;
  }
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest"));

  // When the harness came too late, to stop the glide between two cells or to stop the game
  // after one frame once restored, walk back and try again.
  std::optional<int> stoodAt;
  std::optional<std::vector<int>> seen;
  for (int attempt = 0; attempt < 3 && !seen; ++attempt) {
    ASSERT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "start cell"));
    stoodAt = pauseMidGlide(*game);
    if (!stoodAt) {
      ASSERT_TRUE(game->restore()) << "openbox did not give the focus back";
      ASSERT_TRUE(walkBackToStart(*game, "Right", {kStartX + kTile}));
      continue;
    }
    const Frame& paused = screens_->conquest(*stoodAt);
    ASSERT_TRUE(showsSteadily(*game, paused, "paused mid-glide"));

    // Nothing runs while paused: what the uncovered window shows comes from repaints alone.
    ASSERT_TRUE(game->ping()) << "the paused game did not answer a ping";
    const std::size_t framesBefore = game->framesPresented();
    const std::size_t repaintsBefore = game->repaintsPresented();
    ASSERT_TRUE(coverAndUncover(*game, [] { return true; }));
    EXPECT_TRUE(screenShows(*game, paused, "uncovered while paused"));
    // Shown again, not played on: the frame stays while the game is still paused.
    EXPECT_TRUE(showsSteadily(*game, paused, "still paused"));
    EXPECT_EQ(game->framesPresented(), framesBefore) << "frames run while paused";
    EXPECT_GT(game->repaintsPresented(), repaintsBefore) << "expected a repaint once uncovered";

    // Every frame of the glide after where it stood, in order: none skipped, none repeated.
    // A frame lasts a sixtieth of a second, too short for the harness to be sure of reading
    // each one on a busy machine, so the game is let through one frame at a time.
    seen = stepThroughTheGlide(*game);
    if (!seen) {
      ASSERT_TRUE(walkBackToStart(*game, "Right", {kStartX + kTile}));
    }
  }
  ASSERT_TRUE(seen.has_value()) << "could not pause the game mid-glide and step it in three tries";
  const std::vector<int> rest(std::find(glide_.begin(), glide_.end(), *stoodAt) + 1, glide_.end());
  std::string positions;
  for (int x : *seen) {
    positions += std::to_string(x) + " ";
  }
  EXPECT_EQ(*seen, rest) << "expected the glide to go on frame by frame after x " << *stoodAt
                         << ", got positions: " << positions;
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX + kTile), "glide finished"));
}

// The still title screen leaves the picture as it is, frame after frame: the window's part
// uncovered, with the game running, must show the frame again all the same.
TEST_F(PausedWindowTest, UncoveredWhileRunningOnAStillScreenItShowsTheFrameAtOnce) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  const std::size_t repaintsBefore = game->repaintsPresented();
  // Laid outside the window manager's control, the cover leaves the game its focus: it runs.
  ASSERT_TRUE(coverAndUncover(*game, [game] { return game->frameHasSeenKeys(); }))
      << "the game stopped running its frames while covered";
  EXPECT_TRUE(screenShows(*game, screens_->title(), "uncovered while running"));
  EXPECT_TRUE(showsSteadily(*game, screens_->title(), "title after the uncovering"));
  // Drawn by a frame of the running game, not as a paused window's repaint.
  EXPECT_EQ(game->repaintsPresented(), repaintsBefore) << "repainted as if paused";
  // And still the game's: Return goes on to the conquest screen.
  EXPECT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest"));
}

}  // namespace
}  // namespace e2e
