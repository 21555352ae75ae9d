// Every host; may use SDL.
// platform.h on SDL2 and SDL2_image: the settings the game chooses before start(), and the
// SDL layer (sdl_layer.h) that start() makes and stop() destroys.
#include <SDL.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/host/single_instance.h"
#include "platform/platform.h"
#include "platform/sdl/quiet_standard_error.h"
#include "platform/sdl/sdl_layer.h"
#include "platform/sdl/sdl_test_access.h"

namespace platform {
namespace {

constexpr std::size_t kMaxTitleBytes = 255;

// Where SDL sends its log messages by default, taken before the layer first changes it.
struct LogOutput {
  SDL_LogOutputFunction function = nullptr;
  void* data = nullptr;
};

StartSettings settings;
LogOutput sdlDefaultLog;
// Exists from a successful start() until stop().
std::optional<SdlLayer> layer;

void discardLogMessage(void* /*data*/, int /*category*/, SDL_LogPriority /*priority*/,
                       const char* /*message*/) {}

// Logging off silences SDL's messages as well as ours; on, they go where SDL sends them by
// default (the standard error stream), never to a file.
void applyLogSetting() {
  if (sdlDefaultLog.function == nullptr) {
    SDL_LogGetOutputFunction(&sdlDefaultLog.function, &sdlDefaultLog.data);
  }
  if (settings.logging) {
    SDL_LogSetOutputFunction(sdlDefaultLog.function, sdlDefaultLog.data);
  } else {
    SDL_LogSetOutputFunction(discardLogMessage, nullptr);
  }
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
  if (layer) {
    return 0;
  }
  applyLogSetting();
  // GL drivers report trouble straight to the standard error stream.
  const QuietStandardError quiet(!settings.logging);
  // Before SDL is touched, so that a second copy never flashes a window.
  switch (acquireSingleInstanceLock()) {
    case LockOutcome::kTaken:
      break;
    case LockOutcome::kAnotherCopyRuns:
      SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Another copy of the game is already running");
      return -1;
    case LockOutcome::kCannotLock:
      SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                   "Cannot tell whether another copy of the game runs: %s", SDL_GetError());
      return -1;
  }
  layer.emplace();
  if (const char* failed = layer->open(settings)) {
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s: %s", failed, SDL_GetError());
    layer.reset();
    releaseSingleInstanceLock();
    return -1;
  }
  return 0;
}

// The game has ended: another copy may start, also while this one's page stays open.
void stop() {
  layer.reset();
  releaseSingleInstanceLock();
}

void drawToBackBuffer() {
  if (layer) {
    layer->drawToBackBuffer();
  }
}

int pumpEvents() {
  return layer ? layer->pumpEvents() : -1;
}

bool isKeyDown(int keyCode) {
  return layer && layer->inputs().isDown(keyCode);
}

void readKeyboard(KeySnapshot& snapshot) {
  if (layer) {
    layer->inputs().readForFrame(snapshot);
  } else {
    snapshot.fill(0);
  }
}

void pressOnScreenKey(int finger, SDL_Scancode scancode) {
  if (layer) {
    layer->onScreenKeys().press(finger, scancode);
  }
}

void liftOnScreenKey(int finger) {
  if (layer) {
    layer->onScreenKeys().lift(finger);
  }
}

void clearScreen() {
  if (layer) {
    layer->clearScreen();
  }
}

void presentFrame() {
  if (layer) {
    layer->presentFrame();
  }
}

int loadImage(const char* path) {
  if (!layer || path == nullptr) {
    return -1;
  }
  return layer->loadImage(path, !settings.logging);
}

void drawImage(int x, int y, int handle, int transparencyFlag) {
  if (layer) {
    layer->drawImage(x, y, handle, transparencyFlag);
  }
}

namespace testaccess {

SDL_Window* window() {
  return layer ? layer->window() : nullptr;
}
SDL_Renderer* renderer() {
  return layer ? layer->renderer() : nullptr;
}
SDL_Texture* texture(int handle) {
  return layer ? layer->texture(handle) : nullptr;
}

}  // namespace testaccess
}  // namespace platform
