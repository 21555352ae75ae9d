// Ending the game as a player does: Escape, or the window's close button, at rest or while
// the protagonist is gliding. Every way ends with exit code 0.
#include "game_test.h"

namespace e2e {
namespace {

struct QuitCase {
  const char* name;
  bool duringGlide;  // quit while the protagonist is between two cells
  void (*quit)(RunningGame&);
};

void PrintTo(const QuitCase& quitCase, std::ostream* out) {
  *out << quitCase.name;
}

void pressEscape(RunningGame& game) {
  game.tapKey("Escape");
}
// What the title bar's close button sends (a WM_DELETE_WINDOW request).
void closeWindow(RunningGame& game) {
  game.requestClose();
}

class QuittingTest : public GameTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuittingTest, EndsWithExitCodeZero) {
  const QuitCase& quitCase = GetParam();
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  if (quitCase.duringGlide) {
    game->tapKey("Return");
    ASSERT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest"));
    game->keyDown("Right");
    const bool caught =
        waitForProtagonistAt(
            *game, {kGlideRightX[0], kGlideRightX[1], kGlideRightX[2], kGlideRightX[3]}, 3s)
            .has_value();
    ASSERT_TRUE(caught) << "expected to catch the protagonist mid-glide, got no such frame";
  }
  quitCase.quit(*game);
  if (quitCase.duringGlide) {
    game->keyUp("Right");
  }
  EXPECT_TRUE(exitsWith(*game, 0));
}

INSTANTIATE_TEST_SUITE_P(WaysToQuit, QuittingTest,
                         ::testing::Values(QuitCase{"EscapeOnTheTitle", false, pressEscape},
                                           QuitCase{"CloseButtonOnTheTitle", false, closeWindow},
                                           QuitCase{"CloseButtonMidGlide", true, closeWindow},
                                           QuitCase{"EscapeMidGlide", true, pressEscape}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
