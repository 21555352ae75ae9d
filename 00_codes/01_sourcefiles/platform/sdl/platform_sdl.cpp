// platform.h on SDL2 and SDL2_image: the window, its events and keys, drawing, images and
// frame pacing for the shipped game.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/frame_wait.h"
#include "platform/host/held_keys.h"
#include "platform/host/pause_wait.h"
#include "platform/host/quiet_standard_error.h"
#include "platform/host/single_instance.h"
#include "platform/platform.h"
#include "platform/sdl/frame_record.h"
#include "platform/sdl/png_header.h"
#include "platform/sdl/sdl_gamepads.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_test_access.h"

namespace platform {
namespace {

constexpr std::size_t kMaxTitleBytes = 255;
// The software renderer states no texture limit and would take a picture of gigabytes; it
// gets the limit common desktop GPUs have, which is far beyond any picture this game draws.
constexpr int kFallbackMaxTextureSide = 16384;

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

Settings settings;
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
std::vector<Image> images;
SdlKeyboard keyboard;
// Set until the key table has been brought in line with the keys the system says are down:
// at start-up and after each focus loss, so keys held meanwhile count as held.
bool keysNeedReading = true;
// Set while the table holds a key only because the system said so: SDL never saw it go down
// and will not pass on its release, so the system is asked again each frame until it is up.
bool keysHeldUnseen = false;
FrameRecord frames;
SdlGamepads gamepads;
bool closeRequested = false;
int maxTextureWidth = 0;
int maxTextureHeight = 0;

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
  stopFrameWait();
  keyboard.releaseAll();
  keysNeedReading = true;
  keysHeldUnseen = false;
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

void readTextureLimits() {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  maxTextureWidth = info.max_texture_width > 0 ? info.max_texture_width : kFallbackMaxTextureSide;
  maxTextureHeight =
      info.max_texture_height > 0 ? info.max_texture_height : kFallbackMaxTextureSide;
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
  keysHeldUnseen = false;
  if (readHeldKeys(window, held)) {
    keyboard.adopt(held);
    keysHeldUnseen = keyboard.holdsKeysUpIn(SDL_GetKeyboardState(nullptr));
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
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED && !gameMayRun()) {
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
  readTextureLimits();
  startPauseWait(window);
  startFrameWait(window, renderer);
  return 0;
}

// The game has ended: another copy may start, also while this one's page stays open.
void stop() {
  if (window == nullptr) {
    return;
  }
  releaseEverything();
  releaseSingleInstanceLock();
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
  // An inactive game stands still, asleep until it may run again or is closed.
  const PauseOutcome pause = waitWhilePaused(handleEvent, closeRequested);
  if (pause.waitFailed) {
    logFailure("Waiting for window events failed");
    closeRequested = true;
  }
  if (closeRequested) {
    return -1;
  }
  if (keysNeedReading || keysHeldUnseen) {
    adoptHeldKeys();
  }
  if (pause.slept) {
    // While inactive nothing was read: a pad button still held is the press it was, and
    // whatever changed unseen is taken as it stands now.
    gamepads.syncWithControllers();
    // The pause is not a late frame: the next one is due a full period after resuming.
    restartFrameWait();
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
  presentAndWait(renderer);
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
  return isFrameWaitPacingItself();
}

}  // namespace testaccess
}  // namespace platform
