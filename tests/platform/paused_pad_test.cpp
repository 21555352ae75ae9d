// The paused game with a pad plugged in, on a real X display: it must sleep, not poll the pad.
// SDL's event wait polls every millisecond while it updates open pads itself; the display-less
// drivers always poll, so this runs on Xvfb with openbox, like the end-to-end tests.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/sdl_test_access.h"
#include "x_session.h"

namespace platform {
namespace {

// The README's target for a paused game: at most 20 wake-ups a second.
constexpr int kMaxWakeUpsPerSecond = 20;
constexpr Uint32 kWatchedMilliseconds = 2000;
constexpr auto kMinimiseTimeout = std::chrono::seconds(10);

// SDL calls a virtual pad's update each time it updates the open pads: each call is a
// wake-up spent looking at the pad.
std::atomic<int> padUpdates{0};

void countPadUpdate(void* /*userdata*/) {
  ++padUpdates;
}

Uint32 closeTheGame(Uint32 /*interval*/, void* /*param*/) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  return 0;
}

long contextSwitchesOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

TEST(PausedGame, SleepsWithAPadPluggedIn) {
  e2e::XSession session;
  setenv("DISPLAY", session.displayName().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setWindowTitle("Quillmoor pad test");
  setWindowed(true);
  setScreenMode(960, 540, 32, 60);
  setLogging(false);
  ASSERT_EQ(start(), 0);

  SDL_VirtualJoystickDesc description{};
  description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  description.naxes = SDL_CONTROLLER_AXIS_MAX;
  description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  description.name = "Quillmoor test pad";
  description.Update = countPadUpdate;
  const int deviceIndex = SDL_JoystickAttachVirtualEx(&description);
  ASSERT_GE(deviceIndex, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(deviceIndex);
  ASSERT_NE(pad, nullptr) << SDL_GetError();

  // Paused once the window manager has minimised the window.
  SDL_MinimizeWindow(testaccess::window());
  const auto deadline = std::chrono::steady_clock::now() + kMinimiseTimeout;
  while ((SDL_GetWindowFlags(testaccess::window()) & SDL_WINDOW_MINIMIZED) == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the window never got minimised";
    // SDL's own pump: the layer's would already sleep while the window lacks the focus.
    SDL_PumpEvents();
    std::this_thread::yield();
  }

  // The pause is watched for a while, then the game is closed from a timer.
  ASSERT_NE(SDL_AddTimer(kWatchedMilliseconds, closeTheGame, nullptr), 0) << SDL_GetError();
  const int updatesBefore = padUpdates;
  const long switchesBefore = contextSwitchesOfThisThread();
  const auto pausedAt = std::chrono::steady_clock::now();
  const int result = pumpEvents();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - pausedAt).count();
  const long switches = contextSwitchesOfThisThread() - switchesBefore;
  const int updates = padUpdates - updatesBefore;
  std::printf("paused %.2f s with a pad: %d pad updates, %ld context switches (%.1f a second)\n",
              seconds, updates, switches, static_cast<double>(switches) / seconds);

  SDL_JoystickClose(pad);
  stop();
  EXPECT_EQ(result, -1) << "the pause ended before the game was closed";
  EXPECT_LE(updates, kMaxWakeUpsPerSecond * static_cast<int>(kWatchedMilliseconds) / 1000)
      << "the paused game kept waking to look at the pad";
  EXPECT_LE(switches, kMaxWakeUpsPerSecond * static_cast<long>(kWatchedMilliseconds) / 1000)
      << "the paused game's thread kept waking";
}

}  // namespace
}  // namespace platform
