// Started where there is no display (no DISPLAY or WAYLAND_DISPLAY: an ssh session, a
// service), the game does not run unseen on SDL's display-less fallback: it exits at once
// with -1 and leaves the single-copy lock free, so the next copy, on a display, starts.
#include "game_test.h"

namespace e2e {
namespace {

class NoDisplayTest : public GameTest {};

TEST_F(NoDisplayTest, TheGameExitsWithMinusOneAndTheNextCopyStarts) {
  LaunchOptions options;
  options.arguments = gameLaunch().command;
  options.workingDirectory = gameLaunch().directory;
  options.environment = {{"XDG_RUNTIME_DIR", session_->runtimeDirectory()},
                         {"QUILLMOOR_TEST_LOCK_DIR", session_->runtimeDirectory()}};
  options.removedEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.outputFile = session_->scratchDirectory() + "/no-display.log";
  ChildProcess unseen(options);
  const std::optional<ExitStatus> status = unseen.waitForExit(kExitTimeout);
  ASSERT_TRUE(status) << "still running " << kExitTimeout.count()
                      << " s after starting with no display";
  EXPECT_TRUE(status->exited && status->code == 255)
      << "expected exit code 255 (-1), got " << status->describe();

  RunningGame* next = launchReady();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(showsSteadily(*next, screens_->title(), "the next copy's title"));
  EXPECT_TRUE(pressUntilExit(*next, "Escape", 0));
}

}  // namespace
}  // namespace e2e
