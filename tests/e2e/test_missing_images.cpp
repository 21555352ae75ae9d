// Started where the images can't be found, the game still runs: what is missing is simply
// not drawn, and the keys work as usual.
#include <filesystem>

#include "game_test.h"

namespace e2e {
namespace {

class MissingImagesTest : public GameTest {};

TEST_F(MissingImagesTest, WithoutTheImagesDirectoryEveryScreenIsBlackAndTheKeysStillWork) {
  TemporaryDirectory emptyWorkingDirectory;
  RunningGame* game = launchReady(emptyWorkingDirectory.path());
  ASSERT_NE(game, nullptr);
  const Frame black = ExpectedScreens::black();
  ASSERT_TRUE(showsSteadily(*game, black, "black title"));
  for (const char* screen : {"black conquest", "black terminal", "black title again"}) {
    game->tapKey("Return");
    game->tapKey("Right");
    ASSERT_TRUE(game->ping()) << "the game stopped handling events before the " << screen;
    ASSERT_TRUE(showsSteadily(*game, black, screen));
  }
  game->tapKey("Escape");
  EXPECT_TRUE(exitsWith(*game, 0));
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
  game->tapKey("Return");
  ASSERT_TRUE(showsSteadily(*game, ExpectedScreens::black(), "conquest, nothing to draw"));
  game->tapKey("Return");
  ASSERT_TRUE(showsSteadily(*game, ExpectedScreens::black(), "terminal, nothing to draw"));
  game->tapKey("Return");
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title again"));
  game->tapKey("Escape");
  EXPECT_TRUE(exitsWith(*game, 0));
}

}  // namespace
}  // namespace e2e
