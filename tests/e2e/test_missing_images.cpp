// Started where the images can't be found, the game still runs: what is missing is simply
// not drawn, and the keys work as usual.
#include <filesystem>

#include "game_test.h"

namespace e2e {
namespace {

class MissingImagesTest : public GameTest {
 protected:
  void SetUp() override {
    if (const auto why = gameLaunch().whyNot(Limit::kOwnDirectory)) {
      GTEST_SKIP() << *why;
    }
    GameTest::SetUp();
  }
};

// Every screen is black, so the window cannot show what the keys do. What can be seen: each
// press is read by a frame of the game (it goes on presenting frames), the game still answers
// the window manager after going round every screen, and Escape ends it with 0.
TEST_F(MissingImagesTest, WithoutTheImagesDirectoryEveryScreenIsBlackAndTheGameRunsOnUntilEscape) {
  TemporaryDirectory emptyWorkingDirectory;
  RunningGame* game = launchReady(emptyWorkingDirectory.path());
  ASSERT_NE(game, nullptr);
  const Frame black = ExpectedScreens::black();
  ASSERT_TRUE(showsSteadily(*game, black, "black title"));
  for (const char* screen : {"black conquest", "black terminal", "black title again"}) {
    ASSERT_TRUE(game->tapKey("Return")) << "no frame read Return on the way to the " << screen;
    ASSERT_TRUE(game->tapKey("Right")) << "no frame read Right on the " << screen;
    ASSERT_TRUE(game->ping()) << "the game stopped handling events on the " << screen;
    ASSERT_TRUE(showsSteadily(*game, black, screen));
  }
  EXPECT_TRUE(pressUntilExit(*game, "Escape", 0));
}

// With only the title background present, Return visibly leads on to a conquest screen on
// which nothing can be drawn, and on round to the title.
TEST_F(MissingImagesTest, WithOnlyTheTitleImageReturnStillSwitchesScreens) {
  TemporaryDirectory workingDirectory;
  std::filesystem::create_directory(workingDirectory.path() + "/01_Images");
  std::filesystem::copy_file(kSourceRoot + "/01_Images/title_back.png",
                             workingDirectory.path() + "/01_Images/title_back.png");
  RunningGame* game = launchReady(workingDirectory.path());
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  ASSERT_TRUE(
      pressUntilShown(*game, "Return", ExpectedScreens::black(), "conquest, nothing drawn"));
  // Already black: this press is seen only by the next one bringing the title back.
  ASSERT_TRUE(game->tapKey("Return")) << "no frame read Return on the conquest screen";
  ASSERT_TRUE(showsSteadily(*game, ExpectedScreens::black(), "terminal, nothing to draw"));
  ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->title(), "title again"));
  EXPECT_TRUE(pressUntilExit(*game, "Escape", 0));
}

}  // namespace
}  // namespace e2e
