// The bare SDL2 program the game's frame costs are measured against: the same window,
// renderer, pacing rule and conquest frame as the game, with nothing of the game around it.
// Run it from the directory holding 01_Images; Escape or closing the window ends it.
// With --draw-once it draws that frame once and then only pumps events and sleeps to each
// next frame's deadline, on its own plain sleep rather than the game's pacer: what a still
// picture costs at the least, whatever the pacer does.
#include <SDL.h>
#include <SDL_image.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "game_facts.h"
#include "platform/host/desktop/frame_clock.h"
#include "platform/host/desktop/frame_pacer.h"

namespace {

constexpr int kWidth = facts::kScreenWidth;
constexpr int kHeight = facts::kScreenHeight;
constexpr int kFallbackRate = 60;
constexpr std::size_t kPresentSamples = 9;

struct Textures {
  SDL_Texture* background;
  SDL_Texture* movable;
  SDL_Texture* blocked;
  SDL_Texture* protagonist;
};

// Opaque: every pixel's stored colour replaces the target, as the game draws everything.
SDL_Texture* loadOpaque(SDL_Renderer* renderer, const char* path) {
  SDL_Surface* surface = IMG_Load(path);
  if (surface == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, IMG_GetError());
    return nullptr;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (texture != nullptr) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  }
  return texture;
}

void drawAt(SDL_Renderer* renderer, SDL_Texture* texture, int x, int y) {
  int width = 0;
  int height = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
  const SDL_Rect destination{x, y, width, height};
  SDL_RenderCopy(renderer, texture, nullptr, &destination);
}

void drawConquestFrame(SDL_Renderer* renderer, const Textures& textures) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer);
  drawAt(renderer, textures.background, 0, 0);
  // The game's conquest frame as the tests expect it, from the one table of its facts.
  for (int row = 0; row < facts::kGridRows; ++row) {
    for (int column = 0; column < facts::kGridColumns; ++column) {
      const facts::Position at = facts::cellPosition(row, column);
      drawAt(renderer, facts::isBlocked(row, column) ? textures.blocked : textures.movable, at.x,
             at.y);
    }
  }
  drawAt(renderer, textures.protagonist, facts::kStart.x, facts::kStart.y);
}

int displayRate(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
    return kFallbackRate;
  }
  return mode.refresh_rate;
}

platform::FramePacer makePacer(int rate) {
  return platform::FramePacer(platform::frameClock(), rate);
}

// The still picture's frames: each deadline a period after the last, from the start or the
// end of a pause, slept to with nothing else (no spin, no rule for late frames).
class PlainSleeper {
 public:
  explicit PlainSleeper(int rate) : period_(1'000'000'000LL / rate) { restart(); }

  void restart() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    deadline_ = now;
  }

  void sleepToNextFrame() {
    deadline_.tv_nsec += period_;
    while (deadline_.tv_nsec >= 1'000'000'000L) {
      deadline_.tv_nsec -= 1'000'000'000L;
      ++deadline_.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline_, nullptr) == EINTR) {
    }
  }

 private:
  long period_;
  timespec deadline_{};
};

// The game's rule: trust the vertical blank only where presenting really waits for it;
// a software renderer or OpenGL without a swap interval is paced by the program itself.
bool vsyncIsFake(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  const bool claimsVsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  const bool isSoftware = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  const bool isOpenGl = std::strncmp(info.name, "opengl", 6) == 0;
  return !claimsVsync || isSoftware || (isOpenGl && SDL_GL_GetSwapInterval() == 0);
}

bool isActive(SDL_Window* window) {
  const Uint32 flags = SDL_GetWindowFlags(window);
  return (flags & SDL_WINDOW_INPUT_FOCUS) != 0 &&
         (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

bool isQuit(const SDL_Event& event) {
  return event.type == SDL_QUIT ||
         (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) ||
         (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE);
}

// Handles the pending events, then sleeps in the event wait while the window is inactive,
// as the game does. False once the program should end; `waited` tells that it slept.
bool handleEvents(SDL_Window* window, bool& waited) {
  SDL_Event event;
  waited = false;
  while (SDL_PollEvent(&event) != 0) {
    if (isQuit(event)) {
      return false;
    }
  }
  while (!isActive(window)) {
    if (SDL_WaitEvent(&event) == 0 || isQuit(event)) {
      return false;
    }
    waited = true;
  }
  return true;
}

// drawOnce: the frame is drawn and presented once (and again after a pause, which may have
// spoiled it); every later frame only pumps the events and waits on the pacer.
int run(SDL_Window* window, SDL_Renderer* renderer, const Textures& textures, bool drawOnce) {
  const int rate = displayRate(window);
  std::optional<platform::FramePacer> pacer;
  std::optional<PlainSleeper> stillSleeper;
  if (drawOnce) {
    SDL_RenderSetVSync(renderer, 0);
    stillSleeper.emplace(rate);
  } else if (vsyncIsFake(renderer)) {
    SDL_RenderSetVSync(renderer, 0);
    pacer.emplace(makePacer(rate));
  }
  std::vector<Uint64> presentTimes;
  bool judging = !pacer && !stillSleeper;
  bool waited = false;
  bool drawn = false;
  while (handleEvents(window, waited)) {
    if (waited && pacer) {
      pacer->restart();
    }
    if (waited && stillSleeper) {
      stillSleeper->restart();
    }
    if (drawOnce && drawn && !waited) {
      stillSleeper->sleepToNextFrame();
      continue;
    }
    drawn = true;
    drawConquestFrame(renderer, textures);
    const Uint64 before = SDL_GetPerformanceCounter();
    SDL_RenderPresent(renderer);
    if (stillSleeper) {
      stillSleeper->sleepToNextFrame();
    } else if (pacer) {
      pacer->waitForNextFrame();
    } else if (judging) {
      // A present that returns in under half a frame is not waiting for the vertical blank.
      presentTimes.push_back(SDL_GetPerformanceCounter() - before);
      if (presentTimes.size() == kPresentSamples) {
        std::nth_element(presentTimes.begin(), presentTimes.begin() + kPresentSamples / 2,
                         presentTimes.end());
        if (presentTimes[kPresentSamples / 2] < SDL_GetPerformanceFrequency() / rate / 2) {
          SDL_RenderSetVSync(renderer, 0);
          pacer.emplace(makePacer(rate));
        }
        judging = false;
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool drawOnce = argc > 1 && std::strcmp(argv[1], "--draw-once") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Quillmoor reference", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, kWidth, kHeight, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer =
      window == nullptr
          ? nullptr
          : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (window != nullptr && renderer == nullptr) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer == nullptr) {
    std::fprintf(stderr, "no window or renderer: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  const Textures textures{
      loadOpaque(renderer, "01_Images/conquest_back.png"),
      loadOpaque(renderer, "01_Images/move_area.png"),
      loadOpaque(renderer, "01_Images/not_move_area.png"),
      loadOpaque(renderer, "01_Images/protagonist_front.png"),
  };
  int status = 1;
  if (textures.background != nullptr && textures.movable != nullptr &&
      textures.blocked != nullptr && textures.protagonist != nullptr) {
    status = run(window, renderer, textures, drawOnce);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}
