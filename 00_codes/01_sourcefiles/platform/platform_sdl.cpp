// platform.h on SDL2 and SDL2_image: the window, its events and keys, drawing, images and
// frame pacing for the shipped game.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/frame_pacer.h"
#include "platform/frame_record.h"
#include "platform/held_keys.h"
#include "platform/platform.h"
#include "platform/png_header.h"
#include "platform/quiet_standard_error.h"
#include "platform/sdl_gamepads.h"
#include "platform/sdl_keyboard.h"
#include "platform/sdl_test_access.h"
#include "platform/single_instance.h"

namespace platform {
namespace {

constexpr std::size_t kMaxTitleBytes = 255;
constexpr int kFallbackRefreshRate = 60;
// The software renderer states no texture limit and would take a picture of gigabytes; it
// gets the limit common desktop GPUs have, which is far beyond any picture this game draws.
constexpr int kFallbackMaxTextureSide = 16384;
// Presents timed at start-up before trusting that presenting waits for the vertical blank.
constexpr std::size_t kPresentSamples = 9;

struct Settings {
  std::string title;
  bool windowed = true;
  int width = 960;
  int height = 540;
  int refreshRate = 60;
  bool logging = true;
};

struct Image {
  SDL_Texture* texture;
  int width;
  int height;
};

enum class Pacing {
  kCheckingVsync,  // timing the first presents
  kTrustingVsync,  // presenting waits for the vertical blank by itself
  kSelfPaced,      // presenting returns early, so the layer keeps the rate
};

Settings settings;
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
std::vector<Image> images;
SdlKeyboard keyboard;
// Set until the key table has been brought in line with the keys the system says are down:
// at start-up and after each focus loss, so keys held meanwhile count as held.
bool keysNeedReading = true;
FrameRecord frames;
SdlGamepads gamepads;
bool closeRequested = false;
bool driverTracksFocus = true;
int maxTextureWidth = 0;
int maxTextureHeight = 0;
int displayRate = kFallbackRefreshRate;
Pacing pacing = Pacing::kCheckingVsync;
std::vector<Uint64> presentDurations;
std::optional<FramePacer> pacer;

SDL_LogOutputFunction sdlDefaultLogOutput = nullptr;
void* sdlDefaultLogData = nullptr;

void discardLogMessage(void* /*data*/, int /*category*/, SDL_LogPriority /*priority*/,
                       const char* /*message*/) {}

// Logging off silences SDL's messages as well as ours; on, they go where SDL sends them by
// default (the standard error stream), never to a file.
void applyLogSetting() {
  if (sdlDefaultLogOutput == nullptr) {
    SDL_LogGetOutputFunction(&sdlDefaultLogOutput, &sdlDefaultLogData);
  }
  if (settings.logging) {
    SDL_LogSetOutputFunction(sdlDefaultLogOutput, sdlDefaultLogData);
  } else {
    SDL_LogSetOutputFunction(discardLogMessage, nullptr);
  }
}

void logFailure(const char* what) {
  SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s: %s", what, SDL_GetError());
}

// Cuts the title to its byte limit without leaving half a UTF-8 character at the end.
std::string boundedTitle(const char* title) {
  if (title == nullptr) {
    return {};
  }
  std::size_t length = strnlen(title, kMaxTitleBytes + 1);
  if (length <= kMaxTitleBytes) {
    return std::string(title, length);
  }
  // A cut inside a multi-byte character drops that character whole.
  length = kMaxTitleBytes;
  while (length > 0 && (title[length] & 0xC0) == 0x80) {
    --length;
  }
  return std::string(title, length);
}

void releaseImages() {
  for (const Image& image : images) {
    SDL_DestroyTexture(image.texture);
  }
  images.clear();
}

void releaseEverything() {
  releaseImages();
  if (renderer != nullptr) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  if (window != nullptr) {
    SDL_DestroyWindow(window);
    window = nullptr;
  }
  pacer.reset();
  pacing = Pacing::kCheckingVsync;
  presentDurations.clear();
  keyboard.releaseAll();
  keysNeedReading = true;
  frames.forget();
  gamepads.closeAll();
  closeRequested = false;
  IMG_Quit();
  SDL_Quit();
}

SDL_Window* openWindow() {
  // Hidden until the renderer exists: an OpenGL renderer may make SDL recreate the window,
  // which would flash a window that is then destroyed.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (!settings.windowed) {
    flags |= SDL_WINDOW_FULLSCREEN;
  }
  // Not resizable: SDL then fixes the window's size and leaves out the maximise button.
  SDL_Window* opened =
      SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       settings.width, settings.height, flags);
  if (opened != nullptr && !settings.windowed) {
    const SDL_DisplayMode mode{0, settings.width, settings.height, settings.refreshRate, nullptr};
    SDL_SetWindowDisplayMode(opened, &mode);
  }
  return opened;
}

// A GPU renderer that waits for the vertical blank when it can; the software renderer when
// there is no GPU renderer at all (as on a display-less test machine).
SDL_Renderer* openRenderer() {
  SDL_Renderer* opened =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (opened == nullptr) {
    opened = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  return opened;
}

int readDisplayRate() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
    return kFallbackRefreshRate;
  }
  return mode.refresh_rate;
}

void startPacingItself() {
  // SDL's own stand-in for vsync sleeps in whole milliseconds and lands near 63 frames a
  // second; it must be off, or both would wait.
  SDL_RenderSetVSync(renderer, 0);
  const FramePacer::Clock clock{
      [] { return SDL_GetPerformanceCounter(); },
      [](FramePacer::Ticks ticks) {
        const double seconds =
            static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency());
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      },
      SDL_GetPerformanceFrequency()};
  pacer.emplace(clock, displayRate);
  pacing = Pacing::kSelfPaced;
}

// Some set-ups say they wait for the vertical blank and do not: the software renderer, and
// OpenGL without a swap interval (as under a virtual X server). Those are known at once;
// the rest is found by timing the first presents.
void choosePacing() {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  maxTextureWidth = info.max_texture_width > 0 ? info.max_texture_width : kFallbackMaxTextureSide;
  maxTextureHeight =
      info.max_texture_height > 0 ? info.max_texture_height : kFallbackMaxTextureSide;
  displayRate = readDisplayRate();

  const bool claimsVsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  const bool isSoftware = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  const bool isOpenGl = std::strncmp(info.name, "opengl", 6) == 0;
  if (!claimsVsync || isSoftware || (isOpenGl && SDL_GL_GetSwapInterval() == 0)) {
    startPacingItself();
  } else {
    pacing = Pacing::kCheckingVsync;
  }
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
    pacing = Pacing::kTrustingVsync;
  }
}

// Headless video drivers have no keyboard focus to give; their windows count as focused.
bool videoDriverTracksFocus() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr ||
         (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
}

bool windowIsActive() {
  const Uint32 flags = SDL_GetWindowFlags(window);
  const bool focused = !driverTracksFocus || (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
  return focused && (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

void paintBlack() {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer);
}

void draw(const RecordedDraw& recorded) {
  const Image& image = images[recorded.handle];
  // Opaque means the stored colour of every pixel, transparent ones too, replaces the
  // target; RGBA textures blend unless told otherwise.
  SDL_SetTextureBlendMode(
      image.texture, recorded.transparencyFlag == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const SDL_Rect destination{recorded.x, recorded.y, image.width, image.height};
  SDL_RenderCopy(renderer, image.texture, nullptr, &destination);
}

// A paused game runs no frame, yet a part of its window that another window uncovers must
// show the picture again: the last frame's draws, presented without waiting for a frame time.
void showLastFrameAgain() {
  paintBlack();
  for (const RecordedDraw& recorded : frames.shown()) {
    draw(recorded);
  }
  SDL_RenderPresent(renderer);
}

void adoptHeldKeys() {
  HeldScancodes held{};
  if (readHeldKeys(window, held)) {
    keyboard.adopt(held);
  }
  keysNeedReading = false;
}

void handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        closeRequested = true;
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        keyboard.releaseAll();
        keysNeedReading = true;
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED && !windowIsActive()) {
        showLastFrameAgain();
      }
      break;
    case SDL_KEYDOWN:
      // A held key's auto-repeat is still the one press.
      if (event.key.repeat == 0) {
        keyboard.press(event.key.keysym.scancode);
      }
      break;
    case SDL_KEYUP:
      keyboard.release(event.key.keysym.scancode);
      break;
    default:
      // Pads keep what they hold when the focus goes: their state is not tied to a window.
      gamepads.handle(event);
      break;
  }
}

void drainEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    handleEvent(event);
  }
}

}  // namespace

void setWindowTitle(const char* title) {
  settings.title = boundedTitle(title);
}

void setWindowed(bool windowed) {
  settings.windowed = windowed;
}

void setScreenMode(int width, int height, int /*colourDepth: always 32-bit here*/,
                   int refreshRate) {
  settings.width = width;
  settings.height = height;
  settings.refreshRate = refreshRate;
}

void setLogging(bool enabled) {
  settings.logging = enabled;
  applyLogSetting();
}

int start() {
  if (window != nullptr) {
    return 0;
  }
  applyLogSetting();
  // GL drivers report trouble straight to the standard error stream.
  const QuietStandardError quiet(!settings.logging);
  // Before SDL is touched, so that a second copy never flashes a window.
  if (!acquireSingleInstanceLock()) {
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Another copy of the game is already running");
    return -1;
  }
  const auto fail = [](const char* what) {
    logFailure(what);
    releaseEverything();
    releaseSingleInstanceLock();
    return -1;
  };
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return fail("Cannot start SDL video");
  }
  SdlGamepads::startSubsystem();
  window = openWindow();
  if (window == nullptr) {
    return fail("Cannot open the window");
  }
  renderer = openRenderer();
  if (renderer == nullptr) {
    return fail("Cannot create a renderer");
  }
  SDL_ShowWindow(window);
  driverTracksFocus = videoDriverTracksFocus();
  choosePacing();
  return 0;
}

void stop() {
  if (window == nullptr) {
    return;
  }
  releaseEverything();
}

void drawToBackBuffer() {
  if (renderer != nullptr) {
    SDL_SetRenderTarget(renderer, nullptr);
  }
}

int pumpEvents() {
  if (window == nullptr) {
    return -1;
  }
  drainEvents();
  // An inactive game stands still: sleep in SDL's event wait until the window is back or
  // closed, whatever the order in which the window system reports the change.
  bool waited = false;
  while (!closeRequested && !windowIsActive()) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) {
      logFailure("Waiting for window events failed");
      closeRequested = true;
      break;
    }
    handleEvent(event);
    drainEvents();
    waited = true;
  }
  if (closeRequested) {
    return -1;
  }
  if (keysNeedReading) {
    adoptHeldKeys();
  }
  if (waited) {
    // While inactive nothing was read: a pad button still held is the press it was, and
    // whatever changed unseen is taken as it stands now.
    gamepads.syncWithControllers();
    // The pause is not a late frame: the next one is due a full period after resuming.
    if (pacer) {
      pacer->restart();
    }
  }
  return 0;
}

// A code is down while any source holds it: the keyboard or any pad.
bool isKeyDown(int keyCode) {
  return keyboard.isDown(keyCode) || gamepads.isDown(keyCode);
}

void readKeyboard(KeySnapshot& snapshot) {
  keyboard.fill(snapshot);
  gamepads.addHeldTo(snapshot);
}

void clearScreen() {
  if (renderer == nullptr) {
    return;
  }
  frames.startFrame();
  paintBlack();
}

void presentFrame() {
  if (renderer == nullptr) {
    return;
  }
  frames.frameShown();
  const Uint64 before = SDL_GetPerformanceCounter();
  SDL_RenderPresent(renderer);
  switch (pacing) {
    case Pacing::kCheckingVsync:
      presentDurations.push_back(SDL_GetPerformanceCounter() - before);
      if (presentDurations.size() == kPresentSamples) {
        judgePresentTimes();
      }
      break;
    case Pacing::kSelfPaced:
      pacer->waitForNextFrame();
      break;
    case Pacing::kTrustingVsync:
      break;
  }
}

int loadImage(const char* path) {
  if (renderer == nullptr || path == nullptr) {
    return -1;
  }
  SDL_RWops* file = SDL_RWFromFile(path, "rb");
  if (file == nullptr) {
    return -1;
  }
  const auto fitsInTexture = [](std::uint32_t width, std::uint32_t height) {
    return width <= static_cast<std::uint32_t>(maxTextureWidth) &&
           height <= static_cast<std::uint32_t>(maxTextureHeight);
  };
  std::uint8_t prefix[kPngSizePrefixBytes];
  const std::size_t prefixBytes = SDL_RWread(file, prefix, 1, sizeof prefix);
  const std::optional<ImageSize> pngSize = readPngSize(prefix, prefixBytes);
  if ((pngSize && !fitsInTexture(pngSize->width, pngSize->height)) ||
      SDL_RWseek(file, 0, RW_SEEK_SET) != 0) {
    SDL_RWclose(file);
    return -1;
  }
  SDL_Surface* surface = nullptr;
  {
    // The PNG decoder prints its complaints about a broken file itself.
    const QuietStandardError quiet(!settings.logging);
    surface = IMG_Load_RW(file, 1);
  }
  if (surface == nullptr) {
    return -1;
  }
  SDL_Texture* texture = nullptr;
  if (fitsInTexture(surface->w, surface->h)) {
    texture = SDL_CreateTextureFromSurface(renderer, surface);
  }
  const Image image{texture, surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (texture == nullptr) {
    return -1;
  }
  // Pixel art: never smooth, even if something scales it one day.
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  images.push_back(image);
  return static_cast<int>(images.size()) - 1;
}

void drawImage(int x, int y, int handle, int transparencyFlag) {
  if (renderer == nullptr || handle < 0 || handle >= static_cast<int>(images.size())) {
    return;
  }
  const RecordedDraw recorded{x, y, handle, transparencyFlag};
  frames.record(recorded);
  draw(recorded);
}

namespace testaccess {

SDL_Window* window() {
  return platform::window;
}
SDL_Renderer* renderer() {
  return platform::renderer;
}
bool isPacingItself() {
  return platform::pacing == Pacing::kSelfPaced;
}

}  // namespace testaccess
}  // namespace platform
