// The real SDL layer's window and event handling: the window it opens, keys fed through
// pushed events, closing, pausing while hidden, and starting when it must not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/linux/lock_places.h"
#include "platform/platform.h"
#include "platform/sdl/on_screen_keys.h"
#include "platform/sdl/sdl_test_access.h"
#include "platform/sdl/video_driver.h"
#include "started_platform.h"

namespace platform::testing {
namespace {

using Window = StartedPlatform;
using Keys = StartedPlatform;
using Closing = StartedPlatform;

TEST_F(Window, IsAFixedWindowOfTheAskedSizeAndTitle) {
  SDL_Window* window = testaccess::window();
  ASSERT_NE(window, nullptr);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width, kScreenWidth);
  EXPECT_EQ(height, kScreenHeight);
  SDL_GetRendererOutputSize(testaccess::renderer(), &width, &height);
  EXPECT_EQ(width, kScreenWidth) << "back buffer width";
  EXPECT_EQ(height, kScreenHeight) << "back buffer height";
  const Uint32 flags = SDL_GetWindowFlags(window);
  EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u) << "resizable";
  EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN, 0u) << "full screen";
  EXPECT_EQ(flags & SDL_WINDOW_MAXIMIZED, 0u) << "maximised";
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Quillmoor test");
}

TEST_F(Window, LongTitlesKeep255BytesAndNoHalfCharacter) {
  struct Case {
    std::string given;
    std::string expected;
  };
  const std::string a254(254, 'a');
  const Case cases[] = {
      {std::string(300, 'q'), std::string(255, 'q')},
      {a254 + "\xC3\xA9" + "tail", a254},  // a two-byte letter across the limit
      {a254 + "b\xC3\xA9", a254 + "b"},    // the limit falls between characters
      {"Quillmoor", "Quillmoor"},
  };
  for (const Case& c : cases) {
    stop();
    setWindowTitle(c.given.c_str());
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(testaccess::window())), c.expected)
        << "title of " << c.given.size() << " bytes";
  }
}

TEST_F(Window, BothHeadlessRenderersArePacedByTheLayerNotByPresent) {
  // Neither display-less renderer really waits for a vertical blank; after the first
  // presents have been timed, the layer must hold the rate itself.
  for (int frame = 0; frame < 12; ++frame) {
    clearScreen();
    presentFrame();
  }
  EXPECT_TRUE(isFrameWaitPacingItself());
}

// The game takes no text: with text input on, an input method would turn a stray letter into
// a composition that swallows Return, the arrows and Escape until it ends. Off from the start,
// and again whenever the window becomes active, where the system ties its input method to the
// window that has the keyboard.
TEST_F(Window, TakesNoTextInput) {
  EXPECT_FALSE(SDL_IsTextInputActive()) << "text input on after start()";
  stop();
  ASSERT_EQ(start(), 0);
  EXPECT_FALSE(SDL_IsTextInputActive()) << "text input on after a start that followed a stop";
  SDL_StartTextInput();  // turned on while the window was away
  pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_EQ(pumpEvents(), 0);
  EXPECT_FALSE(SDL_IsTextInputActive()) << "text input on after the window became active";
}

TEST_F(Keys, EnterKeysAndArrowsGiveTheGameCodes) {
  struct Case {
    SDL_Scancode scancode;
    int expectedCode;
    int codeThatMustStayUp;
  };
  const Case cases[] = {
      {SDL_SCANCODE_RETURN, 0x1C, 0x9C}, {SDL_SCANCODE_KP_ENTER, 0x1C, 0x9C},
      {SDL_SCANCODE_UP, 0xC8, 0x48},     {SDL_SCANCODE_KP_8, 0x48, 0xC8},
      {SDL_SCANCODE_DOWN, 0xD0, 0x50},   {SDL_SCANCODE_KP_2, 0x50, 0xD0},
      {SDL_SCANCODE_LEFT, 0xCB, 0x4B},   {SDL_SCANCODE_KP_4, 0x4B, 0xCB},
      {SDL_SCANCODE_RIGHT, 0xCD, 0x4D},  {SDL_SCANCODE_KP_6, 0x4D, 0xCD},
      {SDL_SCANCODE_ESCAPE, 0x01, 0x00},
  };
  for (const Case& c : cases) {
    pushKey(SDL_KEYDOWN, c.scancode);
    ASSERT_EQ(pumpEvents(), 0);
    const KeySnapshot down = snapshotNow();
    EXPECT_EQ(down[c.expectedCode], 1) << SDL_GetScancodeName(c.scancode) << " in the snapshot";
    EXPECT_TRUE(isKeyDown(c.expectedCode)) << SDL_GetScancodeName(c.scancode) << " by isKeyDown";
    EXPECT_EQ(down[c.codeThatMustStayUp], 0) << SDL_GetScancodeName(c.scancode);
    pushKey(SDL_KEYUP, c.scancode);
    ASSERT_EQ(pumpEvents(), 0);
    EXPECT_EQ(snapshotNow()[c.expectedCode], 0) << SDL_GetScancodeName(c.scancode) << " released";
    EXPECT_FALSE(isKeyDown(c.expectedCode)) << SDL_GetScancodeName(c.scancode) << " released";
  }
}

// A press let go before the frame read the keys still counts for that frame, and as let go in
// the next: the keyboard's events and the page's touch controls (a pad's: gamepad_test.cpp).
TEST_F(Keys, APressLetGoBeforeTheFrameReadTheKeysCountsForThatFrame) {
  struct Case {
    const char* name;
    std::function<void()> between;  // between two frames' reads
    int code;
  };
  const Case cases[] = {
      {"a key tapped",
       [] {
         pushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
         pushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
         ASSERT_EQ(pumpEvents(), 0);
       },
       0x1C},
      {"a key tapped twice",
       [] {
         for (int tap = 0; tap < 2; ++tap) {
           pushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
           pushKey(SDL_KEYUP, SDL_SCANCODE_RIGHT);
         }
         ASSERT_EQ(pumpEvents(), 0);
       },
       0xCD},
      {"a control touched and let go",
       [] {
         pressOnScreenKey(3, SDL_SCANCODE_LEFT);
         liftOnScreenKey(3);
         ASSERT_EQ(pumpEvents(), 0);
       },
       0xCB},
  };
  for (const Case& c : cases) {
    snapshotNow();  // the frame before: nothing held
    c.between();
    EXPECT_TRUE(isKeyDown(c.code)) << c.name << ": before the frame's read";
    EXPECT_EQ(snapshotNow()[c.code], 1) << c.name << ": the frame's read";
    ASSERT_EQ(pumpEvents(), 0);
    EXPECT_EQ(snapshotNow()[c.code], 0) << c.name << ": the next frame's read";
    EXPECT_FALSE(isKeyDown(c.code)) << c.name << ": after the next frame";
  }
}

TEST_F(Keys, AutoRepeatAloneDoesNotPressAKey) {
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, 1);
  ASSERT_EQ(pumpEvents(), 0);
  EXPECT_FALSE(isKeyDown(0xCD));
}

TEST_F(Keys, LosingFocusReleasesEveryKey) {
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_UP);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  ASSERT_EQ(pumpEvents(), 0);
  ASSERT_TRUE(isKeyDown(0xC8));
  pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_EQ(pumpEvents(), 0);
  const KeySnapshot snapshot = snapshotNow();
  EXPECT_EQ(snapshot[0xC8], 0);
  EXPECT_EQ(snapshot[0x1C], 0);
}

TEST_F(Closing, CloseOrQuitEndsTheGameForGood) {
  struct Case {
    const char* what;
    void (*push)();
  };
  const Case cases[] = {
      {"window close", [] { pushWindowEvent(SDL_WINDOWEVENT_CLOSE); }},
      {"quit",
       [] {
         SDL_Event quit{};
         quit.type = SDL_QUIT;
         SDL_PushEvent(&quit);
       }},
  };
  for (const Case& c : cases) {
    stop();
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(pumpEvents(), 0) << c.what << ": before";
    c.push();
    EXPECT_EQ(pumpEvents(), -1) << c.what;
    EXPECT_EQ(pumpEvents(), -1) << c.what << ": asked again";
  }
}

// Brings the hidden window back from inside the layer's wait, on the thread that waits.
int showWindowOnUserEvent(void* /*data*/, SDL_Event* event) {
  if (event->type == SDL_USEREVENT) {
    SDL_ShowWindow(testaccess::window());
  }
  return 1;
}

// Key releases made while the game may not run go elsewhere: a pause lets go of every key,
// whichever host noticed it, and a key still held counts again only when the system says so.
TEST_F(Keys, APauseLetsGoOfEveryKey) {
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
  ASSERT_EQ(pumpEvents(), 0);
  ASSERT_TRUE(isKeyDown(0x1C));
  SDL_AddEventWatch(showWindowOnUserEvent, nullptr);
  SDL_HideWindow(testaccess::window());
  // Woken only once asleep in the pause: a wake sent before would show the window first.
  bool paused = false;
  std::thread waker([&paused] {
    paused = pauseHasBegun();
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
  });
  const int result = pumpEvents();
  waker.join();
  SDL_DelEventWatch(showWindowOnUserEvent, nullptr);
  EXPECT_TRUE(paused) << "the hidden window's pump never began a pause";
  EXPECT_EQ(result, 0);
  const KeySnapshot snapshot = snapshotNow();
  EXPECT_EQ(snapshot[0x1C], 0);
  EXPECT_EQ(snapshot[0xCB], 0);
}

// A hidden window is inactive: the call must wait until something happens, here a quit
// sent from another thread, and not return on its own.
TEST_F(Closing, AHiddenWindowWaitsUntilClosed) {
  SDL_HideWindow(testaccess::window());
  // Sent once the call sleeps in the pause, so that a return before it would have been on
  // its own.
  std::atomic<bool> quitSent{false};
  std::thread closer([&quitSent] {
    quitSent = pauseHasBegun();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  const int result = pumpEvents();
  const bool wasSentBeforeReturn = quitSent;
  closer.join();
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(wasSentBeforeReturn)
      << "returned while hidden before anything closed it, or never paused";
}

// An earlier test of this process may still hold the lock (start() keeps it for the
// process's life); give it back so this process starts as a copy that never ran.
TEST(StartUp, FailsWithoutAWindowWhileAnotherCopyHoldsTheLock) {
  releaseSingleInstanceLock();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t otherCopy = fork();
  if (otherCopy == 0) {
    const char answer = acquireSingleInstanceLock() == LockOutcome::kTaken ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) {
      _exit(2);
    }
    for (;;) {
      pause();
    }
  }
  char answer = 'n';
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  setLogging(false);
  const int result = start();
  const Uint32 sdlParts = SDL_WasInit(0);
  kill(otherCopy, SIGKILL);
  waitpid(otherCopy, nullptr, 0);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(sdlParts, 0u) << "SDL was started although the game may not run";
  EXPECT_EQ(testaccess::window(), nullptr);
  EXPECT_EQ(start(), 0) << "the lock of a killed copy must be free";
  stop();
}

// The one place the test program keeps the lock in (headless_main.cpp).
std::string chosenLockDirectory() {
  const std::vector<std::string> chosen = placeLockInForTests({});
  placeLockInForTests(chosen);
  return chosen.at(0);
}

// Whether another copy could lock the game's lock file now. A fresh open of the file makes a
// lock of its own, which flock refuses while any other open of it, even in this process,
// holds the lock.
bool lockFileIsFree() {
  const std::string path = chosenLockDirectory() + "/quillmoor.lock";
  const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (file < 0) {
    return true;
  }
  const bool free = flock(file, LOCK_EX | LOCK_NB) == 0;
  close(file);
  return free;
}

TEST(StartUp, AFailedStartReleasesEverythingAndWritesNothingWithLoggingOff) {
  releaseSingleInstanceLock();
  const std::string driver = SDL_getenv("SDL_VIDEODRIVER") ? SDL_getenv("SDL_VIDEODRIVER") : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  int quietResult = 0;
  setLogging(false);
  const std::string quiet = standardErrorWrittenBy([&quietResult] { quietResult = start(); });
  const Uint32 sdlParts = SDL_WasInit(0);
  int loudResult = 0;
  setLogging(true);
  const std::string loud = standardErrorWrittenBy([&loudResult] { loudResult = start(); });
  setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
  setLogging(false);

  EXPECT_EQ(quietResult, -1);
  EXPECT_EQ(sdlParts, 0u) << "SDL left running after a failed start";
  EXPECT_EQ(quiet, "") << "written with logging off";
  EXPECT_EQ(loudResult, -1);
  EXPECT_NE(loud, "") << "with logging on the failure is reported (and the capture works)";

  EXPECT_TRUE(lockFileIsFree()) << "the failed start kept the single-copy lock";
}

// A lock that cannot be made at all is a fault of its own, not a second copy: the player
// must learn which, from standard error, when logging is on.
// Where SDL finds no display it plays on a driver that shows no window (offscreen); so do
// drivers asked for by name that show none (dummy). The game refuses them: it would run
// unseen, holding the lock. This program runs on each of them, allowed as a test seam.
TEST(StartUp, ADriverThatShowsNoWindowIsRefusedAndTheLockFreed) {
  releaseSingleInstanceLock();
  allowWindowlessVideoForTests(false);
  int quietResult = 0;
  setLogging(false);
  const std::string quiet = standardErrorWrittenBy([&quietResult] { quietResult = start(); });
  const Uint32 sdlParts = SDL_WasInit(0);
  const bool lockFree = lockFileIsFree();
  int loudResult = 0;
  setLogging(true);
  const std::string loud = standardErrorWrittenBy([&loudResult] { loudResult = start(); });
  setLogging(false);
  allowWindowlessVideoForTests(true);

  EXPECT_EQ(quietResult, -1) << "started on SDL's " << SDL_getenv("SDL_VIDEODRIVER") << " driver";
  EXPECT_EQ(sdlParts, 0u) << "SDL left running after the refused start";
  EXPECT_TRUE(lockFree) << "the refused start kept the single-copy lock";
  EXPECT_EQ(quiet, "") << "written with logging off";
  EXPECT_EQ(loudResult, -1);
  EXPECT_NE(loud.find("No display to show the game on"), std::string::npos)
      << "with logging on, said: " << loud;
  // Allowed again, as for every other test here, it starts.
  EXPECT_EQ(start(), 0);
  stop();
}

TEST(StartUp, ALockThatCannotBeMadeIsReportedAsSuchNotAsAnotherCopy) {
  releaseSingleInstanceLock();
  const std::string openToAll = chosenLockDirectory() + "/open-to-all";
  ASSERT_EQ(mkdir(openToAll.c_str(), 0700), 0);
  ASSERT_EQ(chmod(openToAll.c_str(), 0777), 0);
  const std::vector<std::string> chosen = placeLockInForTests({openToAll});
  setLogging(true);
  int result = 0;
  const std::string written = standardErrorWrittenBy([&result] { result = start(); });
  setLogging(false);
  placeLockInForTests(chosen);
  const Uint32 sdlParts = SDL_WasInit(0);
  stop();

  EXPECT_EQ(result, -1);
  EXPECT_EQ(sdlParts, 0u) << "SDL was started without the lock";
  EXPECT_NE(written.find("Cannot tell whether another copy"), std::string::npos) << written;
  EXPECT_NE(written.find(openToAll), std::string::npos) << "the place is not named: " << written;
  EXPECT_EQ(written.find("already running"), std::string::npos) << written;
}

}  // namespace
}  // namespace platform::testing
