// The display going away under the real layer, on a real X display (Xvfb and openbox, started
// by the end-to-end harness): the game ends there and then with its display-lost status, and
// runs none of its shut-down, which would wait on the gone display for ever. The end-to-end
// suite stops the server under the built game in each of its states (test_display_loss.cpp);
// here the shut-down is made to hang for sure, as SDL's did only now and then.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/host/display_connection.h"
#include "platform/host/single_instance.h"
#include "platform/platform.h"
#include "x_session.h"

namespace platform {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(30);
// "At once", with room for a loaded machine.
constexpr auto kEndBound = std::chrono::seconds(5);

// What the game's shut-down does on a display that has gone (SDL, hiding its window, waits
// for the server to say it is hidden), made certain: whatever ends the process by exit()
// never ends it.
void waitForTheGoneDisplay() {
  for (;;) {
    pause();
  }
}

// The game in a child process of its own, since losing the display ends it: started on the
// session's display, it says so through `started`, then runs frames until it ends.
[[noreturn]] void runGameOn(const std::string& display, int started) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::atexit(waitForTheGoneDisplay);
  setWindowTitle("Quillmoor display test");
  setWindowed(true);
  setScreenMode(960, 540, 32, 60);
  setLogging(false);
  if (start() != 0) {
    _exit(100);
  }
  const char ready = 'S';
  if (write(started, &ready, 1) != 1) {
    _exit(101);
  }
  close(started);
  while (pumpEvents() == 0) {
    clearScreen();
    presentFrame();
  }
  _exit(102);
}

TEST(DisplayLoss, EndsTheGameAtOnceWithItsOwnStatusAndFreesTheLock) {
  e2e::XSession session;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    close(pipeEnds[0]);
    runGameOn(session.displayName(), pipeEnds[1]);
  }
  close(pipeEnds[1]);
  pollfd started{pipeEnds[0], POLLIN, 0};
  char ready = 0;
  const bool gameStarted =
      poll(&started, 1, static_cast<int>(std::chrono::milliseconds(kStartTimeout).count())) > 0 &&
      read(pipeEnds[0], &ready, 1) == 1;
  close(pipeEnds[0]);
  if (!gameStarted) {
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
    FAIL() << "the game did not start on " << session.displayName();
  }

  session.stopServer();
  int status = 0;
  pid_t ended = 0;
  const auto deadline = std::chrono::steady_clock::now() + kEndBound;
  while ((ended = waitpid(game, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    // How often it looks: the wait is for the game's end, up to its bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
    FAIL() << "the game still ran " << kEndBound.count() << " s after its X server stopped";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kDisplayLostStatus);
  EXPECT_EQ(acquireSingleInstanceLock(), LockOutcome::kTaken) << "the lock was not given back";
  releaseSingleInstanceLock();
}

}  // namespace
}  // namespace platform
