// Measures frame pacing on a real display: SDL's own vsync as the reference, then the
// layer's presentFrame, in the same run. Prints frames per second and frame-time
// percentiles for each. Not a test: run it by hand, for example under Xvfb:
//   DISPLAY=:57 build-debug/tests/platform/pacing_benchmark 600
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_test_access.h"

namespace {

double secondsOfProcessorTime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs `frames` frames of `frame` and prints how long they took.
void measure(const char* name, int frames, const std::function<void()>& frame) {
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  std::vector<double> milliseconds;
  milliseconds.reserve(frames);
  const double processorBefore = secondsOfProcessorTime();
  Uint64 previous = SDL_GetPerformanceCounter();
  const Uint64 first = previous;
  for (int i = 0; i < frames; ++i) {
    frame();
    const Uint64 now = SDL_GetPerformanceCounter();
    milliseconds.push_back((now - previous) * 1000.0 / frequency);
    previous = now;
  }
  const double seconds = (previous - first) / frequency;
  const double processor = secondsOfProcessorTime() - processorBefore;
  std::vector<double> sorted = milliseconds;
  std::sort(sorted.begin(), sorted.end());
  const auto percentile = [&sorted](double p) {
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
  };
  const long fast =
      std::count_if(milliseconds.begin(), milliseconds.end(), [](double ms) { return ms < 15.0; });
  std::printf(
      "%-28s %5d frames  %6.2f fps  frame ms: p1 %.3f  p50 %.3f  p99 %.3f  max %.3f  "
      "under 15 ms: %ld  CPU %.0f%%\n",
      name, frames, frames / seconds, percentile(0.01), percentile(0.5), percentile(0.99),
      sorted.back(), fast, 100.0 * processor / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;

  // Reference: SDL's renderer asked to wait for the vertical blank, nothing else.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("pacing reference", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 960, 540, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) {
    std::fprintf(stderr, "renderer: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  SDL_DisplayMode mode{};
  SDL_GetCurrentDisplayMode(0, &mode);
  std::printf("video driver %s, renderer %s, display reports %d Hz\n", SDL_GetCurrentVideoDriver(),
              info.name, mode.refresh_rate);
  measure("SDL vsync (reference)", frames, [renderer] {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  });
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();

  // The layer, driven the way the frame loop drives it.
  platform::setWindowTitle("pacing benchmark");
  platform::setScreenMode(960, 540, 32, 60);
  platform::setLogging(true);
  if (platform::start() != 0) {
    std::fprintf(stderr, "the layer did not start\n");
    return 1;
  }
  platform::drawToBackBuffer();
  measure("layer presentFrame", frames, [] {
    platform::pumpEvents();
    platform::clearScreen();
    platform::presentFrame();
  });
  std::printf("layer paces itself: %s\n", platform::isFrameWaitPacingItself() ? "yes" : "no");
  platform::stop();
  return 0;
}
