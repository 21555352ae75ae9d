// Closing the game's window at awkward moments, as a player's window manager does: right
// around a screen switch, and while the window is minimised. Each ends with exit code 0.
// (Closing mid-glide and restarting after SIGKILL are among the end-to-end tests.)
#include <chrono>
#include <string>
#include <thread>

#include "game_test.h"

namespace e2e {
namespace {

// How long after Return goes down the close request is sent: before the switch frame,
// about when it runs, and after it (a frame lasts about 16.7 ms).
struct CloseTiming {
  const char* name;
  std::chrono::milliseconds afterReturn;
};

class CloseAroundASwitchTest : public GameTest,
                               public ::testing::WithParamInterface<CloseTiming> {};

TEST_P(CloseAroundASwitchTest, EndsWithExitCodeZero) {
  RunningGame* game = launchReady();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
  game->keyDown("Return");
  std::this_thread::sleep_for(GetParam().afterReturn);
  game->requestClose();
  game->keyUp("Return");
  EXPECT_TRUE(exitsWith(*game, 0))
      << "close sent " << GetParam().afterReturn.count() << " ms after Return went down";
}

INSTANTIATE_TEST_SUITE_P(
    WhenTheCloseArrives, CloseAroundASwitchTest,
    ::testing::Values(CloseTiming{"WithTheReturnPress", 0ms}, CloseTiming{"HalfAFrameLater", 8ms},
                      CloseTiming{"OneFrameLater", 17ms}, CloseTiming{"TwoFramesLater", 33ms},
                      CloseTiming{"AfterTheSwitch", 100ms}),
    [](const ::testing::TestParamInfo<CloseTiming>& info) { return std::string(info.param.name); });

class CloseWhileMinimisedTest : public GameTest {};

// A minimised game sleeps in its event wait; the close must still wake it and end it.
TEST_F(CloseWhileMinimisedTest, EndsWithExitCodeZeroOnEveryScreen) {
  for (int returns = 0; returns < 3; ++returns) {
    RunningGame* game = launchReady();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
    for (int press = 0; press < returns; ++press) {
      game->tapKey("Return");
    }
    ASSERT_TRUE(game->ping()) << "the game stopped handling events after " << returns
                              << " Return presses";
    ASSERT_TRUE(game->minimise()) << "openbox did not minimise the window";
    std::this_thread::sleep_for(300ms);
    game->requestClose();
    EXPECT_TRUE(exitsWith(*game, 0))
        << "closed while minimised after " << returns << " Return presses";
  }
}

}  // namespace
}  // namespace e2e
