// Desktop host (Linux, Windows); may use SDL.
// Frame waits on the desktop: trust presentation to wait for the vertical blank where it
// really does, and hold the display's rate with the frame pacer where it returns at once.
// A frame left unpresented waits on the pacer either way: where presenting waits for the
// vertical blank, the pacer runs at the display's rate from the last real present, so the
// frames between two presents still come one per refresh.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/host/desktop/frame_clock.h"
#include "platform/host/desktop/frame_pacer.h"
#include "platform/host/frame_wait.h"
#include "platform/sdl/sdl_test_access.h"

namespace platform {
namespace {

constexpr int kFallbackRefreshRate = 60;
// Presents timed at start-up before trusting that presenting waits for the vertical blank.
constexpr std::size_t kPresentSamples = 9;

enum class Pacing {
  kCheckingVsync,  // timing the first presents
  kTrustingVsync,  // presenting waits for the vertical blank; the pacer times frames between
  kSelfPaced,      // presenting returns early, so the layer keeps the rate
};

int readDisplayRate(int display) {
  SDL_DisplayMode mode{};
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
    return kFallbackRefreshRate;
  }
  return mode.refresh_rate;
}

// How frames wait for the window the layer has open: made by startFrameWait, dropped by
// stopFrameWait, so a later start decides afresh.
struct FrameWait {
  SDL_Renderer* pacedRenderer = nullptr;
  int displayRate = kFallbackRefreshRate;
  Pacing pacing = Pacing::kCheckingVsync;
  std::vector<Uint64> presentDurations;
  std::optional<FramePacer> pacer;

  void startPacer() { pacer.emplace(frameClock(), displayRate); }

  void startPacingItself() {
    // SDL's own stand-in for vsync sleeps in whole milliseconds and lands near 63 frames a
    // second; it must be off, or both would wait.
    SDL_RenderSetVSync(pacedRenderer, 0);
    startPacer();
    pacing = Pacing::kSelfPaced;
  }

  void startTrustingVsync() {
    startPacer();
    pacing = Pacing::kTrustingVsync;
  }

  void judgePresentTimes() {
    std::vector<Uint64> sorted = presentDurations;
    const std::size_t middle = sorted.size() / 2;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(middle),
                     sorted.end());
    const Uint64 median = sorted[middle];
    const Uint64 halfFrame = SDL_GetPerformanceFrequency() / static_cast<Uint64>(displayRate) / 2;
    presentDurations.clear();
    if (median < halfFrame) {
      startPacingItself();
    } else {
      startTrustingVsync();
    }
  }
};

std::optional<FrameWait> frameWait;

// The display-less drivers have no vertical blank to wait for, whatever their renderer says;
// timing their presents would only measure how busy the machine is.
bool hasADisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr ||
         (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
}

// A window moved to a display of another refresh rate is paced at that display's rate, as
// the vertical blank paces it where presenting waits for it.
int followDisplay(void* /*userdata*/, SDL_Event* event) {
  if (frameWait && event->type == SDL_WINDOWEVENT &&
      event->window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
    frameWait->displayRate = readDisplayRate(event->window.data1);
    if (frameWait->pacer) {
      frameWait->pacer->changeRate(frameWait->displayRate);
    }
  }
  return 1;
}

}  // namespace

// SDL needs to know nothing of the desktop's frame waits before it starts.
void prepareFrameWait() {}

// Some set-ups say they wait for the vertical blank and do not: the software renderer,
// OpenGL without a swap interval (as under a virtual X server) and the display-less drivers.
// Those are known at once;
// the rest is found by timing the first presents.
void startFrameWait(SDL_Window* window, SDL_Renderer* renderer) {
  FrameWait& wait = frameWait.emplace();
  wait.pacedRenderer = renderer;
  wait.displayRate = readDisplayRate(SDL_GetWindowDisplayIndex(window));
  SDL_AddEventWatch(followDisplay, nullptr);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  const bool claimsVsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  const bool isSoftware = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  const bool isOpenGl = std::strncmp(info.name, "opengl", 6) == 0;
  if (!claimsVsync || isSoftware || (isOpenGl && SDL_GL_GetSwapInterval() == 0) || !hasADisplay()) {
    wait.startPacingItself();
  } else {
    wait.pacing = Pacing::kCheckingVsync;
  }
}

void presentAndWait(SDL_Renderer* renderer) {
  const Uint64 before = SDL_GetPerformanceCounter();
  SDL_RenderPresent(renderer);
  FrameWait& wait = *frameWait;
  switch (wait.pacing) {
    case Pacing::kCheckingVsync:
      wait.presentDurations.push_back(SDL_GetPerformanceCounter() - before);
      if (wait.presentDurations.size() == kPresentSamples) {
        wait.judgePresentTimes();
      }
      break;
    case Pacing::kSelfPaced:
      wait.pacer->waitForNextFrame();
      break;
    case Pacing::kTrustingVsync:
      // The present returned at a vertical blank: the refreshes after it are counted from now.
      wait.pacer->restart();
      break;
  }
}

bool mayWaitWithoutPresenting() {
  return frameWait && frameWait->pacer.has_value();
}

void waitWithoutPresenting() {
  frameWait->pacer->waitForNextFrame();
}

// Every spoiler the desktop meets comes as an SDL event.
bool hostSpoiledPicture() {
  return false;
}

void restartFrameWait() {
  if (frameWait && frameWait->pacer) {
    frameWait->pacer->restart();
  }
}

void stopFrameWait() {
  SDL_DelEventWatch(followDisplay, nullptr);
  frameWait.reset();
}

bool isFrameWaitPacingItself() {
  return frameWait && frameWait->pacing == Pacing::kSelfPaced;
}

}  // namespace platform
