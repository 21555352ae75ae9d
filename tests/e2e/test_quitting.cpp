// Ending the game as a player does: Escape, or the window's close button, at rest or while
// the protagonist is gliding. Every way ends with exit code 0.
#include <signal.h>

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
  // Quit between two cells: the game is stopped at one of the glide's first frames, with
  // three more to show before it comes to rest, and handles the quit in its next frame.
  std::optional<int> stoodAt;
  if (quitCase.duringGlide) {
    ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest"));
    // When the harness came too late to stop the glide there, walk back and try again.
    for (int attempt = 0; attempt < 3 && !stoodAt; ++attempt) {
      const std::vector<int> glide = glideRightFrom(kStartX);
      stoodAt = stopAtGlideFrame(*game, "Right", {glide[0], glide[1]});
      if (!stoodAt) {
        ASSERT_TRUE(walkBackToStart(*game, "Right", {kStartX + kTile}));
      }
    }
    ASSERT_TRUE(stoodAt.has_value()) << "could not stop the game mid-glide in three tries";
  }
  const std::size_t shownBefore = game->framesPresented();
  quitCase.quit(*game);
  if (stoodAt) {
    game->process().sendSignal(SIGCONT);
  }
  EXPECT_TRUE(exitsWith(*game, 0));
  // Counted by the present shim: seen from outside, the window's end draws over its place.
  if (stoodAt && !gameLaunch().has(Limit::kNoPresentShim)) {
    // At most the frame begun before the quit came; the glide had three more to show.
    EXPECT_LE(game->framesPresented() - shownBefore, 1u)
        << "the game showed the glide on from x " << *stoodAt << " before it quit";
  }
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
