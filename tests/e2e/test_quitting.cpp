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

// Escape stays down until the test has seen the game end.
void pressEscape(RunningGame& game) {
  game.keyDown("Escape");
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
    ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest"));
    game->keyDown("Right");
    // Its first two frames, with five more of the glide to go.
    const bool caught =
        waitForProtagonistAt(*game, {kGlideRightX[0], kGlideRightX[1]}, 3s).has_value();
    ASSERT_TRUE(caught) << "expected to catch the protagonist mid-glide, got no such frame";
  }
  quitCase.quit(*game);
  EXPECT_TRUE(exitsWith(*game, 0));
  game->keyUp("Escape");
  game->keyUp("Right");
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
