// Closing the game's window at awkward moments, as a player's window manager does: right
// around a screen switch, and while the window is minimised. Each ends with exit code 0.
// (Closing mid-glide and restarting after SIGKILL are among the end-to-end tests.)
#include <cstddef>
#include <string>

#include "game_test.h"

namespace e2e {
namespace {

// When the close request comes, counted in turns of the game's loop from the one that took
// the Return press: with it (the request sent as soon as the press was taken), one or two frames
// later, and once the switch is on screen.
struct CloseTiming {
  const char* name;
  int framesAfterReturn;  // kAfterTheSwitch: once the conquest screen shows
};
constexpr int kAfterTheSwitch = -1;

class CloseAroundASwitchTest : public GameTest,
                               public ::testing::WithParamInterface<CloseTiming> {};

TEST_P(CloseAroundASwitchTest, EndsWithExitCodeZero) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  const int frames = GetParam().framesAfterReturn;
  game->keyDown("Return");
  if (frames == kAfterTheSwitch) {
    ASSERT_TRUE(showsSteadily(*game, screens_->conquest(kStartX), "conquest"));
  } else {
    // The first turn's drain took the press; each turn after it is one more round its loop
    // (counted by pings, as a frame that shows nothing new may not be drawn).
    ASSERT_TRUE(game->waitForTurns(1 + frames))
        << "the game did not take the Return press and go " << frames << " turns on";
  }
  game->requestClose();
  EXPECT_TRUE(exitsWith(*game, 0)) << "close sent " << GetParam().name;
  game->keyUp("Return");
}

INSTANTIATE_TEST_SUITE_P(WhenTheCloseArrives, CloseAroundASwitchTest,
                         ::testing::Values(CloseTiming{"WithTheReturnPress", 0},
                                           CloseTiming{"OneFrameLater", 1},
                                           CloseTiming{"TwoFramesLater", 2},
                                           CloseTiming{"AfterTheSwitch", kAfterTheSwitch}),
                         [](const ::testing::TestParamInfo<CloseTiming>& info) {
                           return std::string(info.param.name);
                         });

class CloseWhileMinimisedTest : public GameTest {};

// A minimised game sleeps in its event wait; the close must still wake it and end it.
TEST_F(CloseWhileMinimisedTest, EndsWithExitCodeZeroOnEveryScreen) {
  for (int returns = 0; returns < 3; ++returns) {
    RunningGame* game = launchReady();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
    for (int press = 0; press < returns; ++press) {
      ASSERT_TRUE(game->tapKey("Return")) << "no frame read Return press " << press + 1;
    }
    ASSERT_TRUE(game->ping()) << "the game stopped handling events after " << returns
                              << " Return presses";
    ASSERT_TRUE(game->minimise()) << "openbox did not minimise the window";
    // Answered once the game has handled the minimise: it now sleeps in its event wait.
    ASSERT_TRUE(game->ping()) << "the minimised game did not answer a ping";
    game->requestClose();
    EXPECT_TRUE(exitsWith(*game, 0))
        << "closed while minimised after " << returns << " Return presses";
  }
}

}  // namespace
}  // namespace e2e
