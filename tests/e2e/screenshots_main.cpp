// Makes the README's screenshots from the running game: each of the three screens and the
// protagonist mid-walk. Run through scripts/screenshots.sh; every picture is checked against
// the expected frame before it is kept.
#include <signal.h>

#include <cstdlib>
#include <filesystem>

#include "game_test.h"

namespace e2e {
namespace {

std::string screenshotDirectory() {
  const char* chosen = std::getenv("QUILLMOOR_SCREENSHOT_DIR");
  return chosen != nullptr ? chosen : kSourceRoot + "/docs/screenshots";
}

class ReadmeScreenshots : public GameTest {
 protected:
  void keep(const Frame& frame, const std::string& name) {
    std::filesystem::create_directories(screenshotDirectory());
    const std::string path = screenshotDirectory() + "/" + name + ".png";
    EXPECT_TRUE(savePng(frame, path)) << "cannot write " << path;
  }
  // Waits for the expected frame, then keeps the window's picture of it.
  void capture(RunningGame& game, const Frame& expected, const std::string& name) {
    ASSERT_TRUE(showsSteadily(game, expected, name));
    const std::optional<Frame> shot = game.screenshot();
    ASSERT_TRUE(shot && *shot == expected) << name << " changed under the screenshot";
    keep(*shot, name);
  }
};

TEST_F(ReadmeScreenshots, TheThreeScreensAndAWalk) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  capture(*game, screens_->title(), "title");
  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest at start"));
  // Two tiles down, into the open field, for the walking picture.
  const int twoDown = kStartY + 2 * kTile;
  ASSERT_TRUE(pressUntilShown(*game, "Down", screens_->conquest(kStartX, kStartY + kTile),
                              "one tile down"));
  ASSERT_TRUE(game->pressKey("Down"));
  capture(*game, screens_->conquest(kStartX, twoDown), "conquest");
  ASSERT_TRUE(game->releaseKey("Down"));

  // Catch the protagonist between two cells, and hold the game still (SIGSTOP) while the
  // whole window is read.
  game->keyDown("Right");
  std::vector<int> betweenCells = glideRightFrom(kStartX);
  betweenCells.pop_back();
  const auto deadline = std::chrono::steady_clock::now() + kFrameTimeout;
  std::optional<Frame> walking;
  while (!walking && std::chrono::steady_clock::now() < deadline) {
    if (const std::optional<int> x = protagonistX(*game, betweenCells, twoDown)) {
      game->process().sendSignal(SIGSTOP);
      std::optional<Frame> shot = game->screenshot();
      if (shot && *shot == screens_->conquest(*x, twoDown)) {
        walking = std::move(shot);
      }
      game->process().sendSignal(SIGCONT);
    }
  }
  ASSERT_TRUE(game->releaseKey("Right"));
  ASSERT_TRUE(walking.has_value()) << "no frame caught the protagonist between two cells";
  keep(*walking, "walking");

  ASSERT_TRUE(game->pressKey("Return"));
  capture(*game, screens_->terminal(), "terminal");
  ASSERT_TRUE(game->releaseKey("Return"));
  EXPECT_TRUE(pressUntilExit(*game, "Escape", 0));
}

}  // namespace
}  // namespace e2e
