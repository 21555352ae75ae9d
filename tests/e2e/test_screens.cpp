// The three screens and the protagonist's walk, as the window shows them, frame for frame.
#include <thread>

#include "game_test.h"

namespace e2e {
namespace {

class ScreensTest : public GameTest {};

// A held key is counted once: hold past the X server's auto-repeat delay (~660 ms).
constexpr auto kLongHold = 1000ms;

TEST_F(ScreensTest, ReturnCyclesTitleConquestTerminalAndTheConquestScreenStartsAfresh) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title screen at start"));

  game->tapKey("Return");
  ASSERT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest screen, start cell"));

  game->tapKey("Right");
  ASSERT_TRUE(showsSteadily(*game, screens_->conquest(kStartX + kTile), "one tile to the right"));

  game->tapKey("Return");
  ASSERT_TRUE(showsSteadily(*game, screens_->terminal(), "terminal screen"));

  game->tapKey("Return");
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title screen again"));

  game->tapKey("Return");
  ASSERT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest screen, start again"));
}

TEST_F(ScreensTest, ArrowKeysDoNothingOnTheTitleAndTerminalScreens) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  for (const char* arrow : {"Up", "Down", "Left", "Right"}) {
    game->tapKey(arrow);
  }
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title after the arrows"));
  game->tapKey("Return");
  ASSERT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest"));
  game->tapKey("Return");
  ASSERT_TRUE(showsSteadily(*game, screens_->terminal(), "terminal"));
  for (const char* arrow : {"Up", "Down", "Left", "Right"}) {
    game->tapKey(arrow);
  }
  ASSERT_TRUE(showsSteadily(*game, screens_->terminal(), "terminal after the arrows"));
}

TEST_F(ScreensTest, ASecondRightPressedDuringTheGlideIsQueuedAndWalkedNext) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  game->tapKey("Return");
  ASSERT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest, start cell"));

  // The second press must land while the first glide is under way, with at least one frame
  // between them that sees the key up: hold until the glide shows, release, press again.
  // The glide's first frames last 50 ms; on a busy machine the harness may miss them, and
  // then that glide just ends a tile further on and the next one is tried.
  constexpr int kAttempts = 3;
  int from = kStartX;
  bool sawMidGlide = false;
  for (int attempt = 0; attempt < kAttempts && !sawMidGlide; ++attempt) {
    const int offset = from - kStartX;
    game->keyDown("Right");
    sawMidGlide = waitForProtagonistAt(*game,
                                       {kGlideRightX[0] + offset, kGlideRightX[1] + offset,
                                        kGlideRightX[2] + offset, kGlideRightX[3] + offset},
                                       3s)
                      .has_value();
    game->keyUp("Right");
    if (!sawMidGlide) {
      ASSERT_TRUE(showsSteadily(*game, screens_->conquest(from + kTile), "one tile on"));
      from += kTile;
    }
  }
  ASSERT_TRUE(sawMidGlide) << "never saw the protagonist mid-glide in " << kAttempts << " glides";
  std::this_thread::sleep_for(25ms);
  game->tapKey("Right");
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(from + 2 * kTile),
                            "two tiles right after a queued press"));
}

TEST_F(ScreensTest, HoldingReturnSwitchesOnceNotRoundTheCycle) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));

  game->keyDown("Return");
  const auto held = std::chrono::steady_clock::now();
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest while Return is held"));
  std::this_thread::sleep_until(held + kLongHold);
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest after a 1 s hold"));
  game->keyUp("Return");
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest after release"));
}

TEST_F(ScreensTest, HoldingAnArrowMovesOneTile) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  game->tapKey("Return");
  ASSERT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest, start cell"));

  game->keyDown("Right");
  const auto held = std::chrono::steady_clock::now();
  std::this_thread::sleep_until(held + kLongHold);
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX + kTile), "one tile, still held"));
  game->keyUp("Right");
  EXPECT_TRUE(showsSteadily(*game, screens_->conquest(kStartX + kTile), "one tile after release"));
}

}  // namespace
}  // namespace e2e
