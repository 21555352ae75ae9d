// The three screens and the protagonist's walk, as the window shows them, frame for frame.
#include <thread>
#include <vector>

#include "game_test.h"

namespace e2e {
namespace {

class ScreensTest : public GameTest {};

// A held key is counted once: hold past the X server's auto-repeat delay (~660 ms). The time is
// the check: the server repeats by the clock. A frame then reads every repeat sent meanwhile
// before the screen is looked at, however slowly the game ran.
constexpr auto kLongHold = 1000ms;

TEST_F(ScreensTest, ReturnCyclesTitleConquestTerminalAndTheConquestScreenStartsAfresh) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title screen at start"));

  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest, start"));
  ASSERT_TRUE(pressUntilShown(*game, "Right", screens_->conquest(kStartX + kTile), "one tile on"));
  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->terminal(), "terminal screen"));
  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->title(), "title screen again"));
  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest again"));
}

TEST_F(ScreensTest, ArrowKeysDoNothingOnTheTitleAndTerminalScreens) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  for (const char* arrow : {"Up", "Down", "Left", "Right"}) {
    ASSERT_TRUE(game->tapKey(arrow)) << "no frame read " << arrow << " on the title";
  }
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title after the arrows"));
  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest"));
  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->terminal(), "terminal"));
  for (const char* arrow : {"Up", "Down", "Left", "Right"}) {
    ASSERT_TRUE(game->tapKey(arrow)) << "no frame read " << arrow << " on the terminal";
  }
  ASSERT_TRUE(showsSteadily(*game, screens_->terminal(), "terminal after the arrows"));
}

// The second press must be pushed while the first glide is under way, after a frame that read
// the key up. Each step waits for what the window shows: the glide's first frames, then a
// glide frame drawn after the release was taken, then, once the second press has been taken,
// a glide frame still short of the tile, which bounds the frame that took it to the glide.
// A try whose second press is not proven mid-glide (the harness was late on a busy machine)
// walks on and tries again from where it ends; a press that lands after the glide never
// passes.
TEST_F(ScreensTest, ASecondRightPressedDuringTheGlideIsQueuedAndWalkedNext) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest, start"));

  constexpr int kAttempts = 3;
  int from = kStartX;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    const std::vector<int> firstGlide = glideRightFrom(from);
    const std::vector<int> shortOfTheTile(firstGlide.begin(), firstGlide.end() - 1);
    // Composed before the glides start: each comparison must take a fraction of a frame.
    for (int x : firstGlide) {
      screens_->conquestBand(x, kStartY);
      screens_->conquestBand(x + kTile, kStartY);
    }
    game->keyDown("Right");
    const bool caughtEarly =
        waitForProtagonistAt(*game, {firstGlide[0], firstGlide[1]}, 3s).has_value();
    bool releaseRead = false;
    if (caughtEarly) {
      releaseRead = releaseDuringGlide(*game, "Right", firstGlide);
    } else {
      game->keyUp("Right");
    }
    if (releaseRead) {
      game->keyDown("Right");
      if (game->ping() && protagonistX(*game, shortOfTheTile).has_value()) {
        EXPECT_TRUE(showsSteadily(*game, screens_->conquest(from + 2 * kTile),
                                  "two tiles on after a press queued mid-glide"))
            << "try " << attempt << ", from x " << from;
        EXPECT_TRUE(game->releaseKey("Right")) << "no frame read Right up";
        return;
      }
      game->keyUp("Right");
    }
    const std::optional<int> settled = settledProtagonistX(*game, {from + kTile, from + 2 * kTile});
    ASSERT_TRUE(settled.has_value()) << "try " << attempt << ": the protagonist did not come to "
                                     << "rest one or two tiles on from x " << from;
    from = *settled;
  }
  FAIL() << "in " << kAttempts << " tries, no second press was seen taken mid-glide";
}

TEST_F(ScreensTest, HoldingReturnSwitchesOnceNotRoundTheCycle) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));

  game->keyDown("Return");
  const auto held = std::chrono::steady_clock::now();
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest while Return is held"));
  std::this_thread::sleep_until(held + kLongHold);
  ASSERT_TRUE(game->frameHasSeenKeys()) << "no frame read the keys after the hold";
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest after a 1 s hold"));
  ASSERT_TRUE(game->releaseKey("Return")) << "no frame read Return up";
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest after release"));
}

TEST_F(ScreensTest, HoldingAnArrowMovesOneTile) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest, start"));

  game->keyDown("Right");
  const auto held = std::chrono::steady_clock::now();
  std::this_thread::sleep_until(held + kLongHold);
  ASSERT_TRUE(game->frameHasSeenKeys()) << "no frame read the keys after the hold";
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX + kTile), "one tile, still held"));
  ASSERT_TRUE(game->releaseKey("Right")) << "no frame read Right up";
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX + kTile), "one tile after release"));
}

}  // namespace
}  // namespace e2e
