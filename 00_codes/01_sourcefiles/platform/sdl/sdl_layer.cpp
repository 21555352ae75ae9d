// Every host; may use SDL.
// The SDL layer's life: starting SDL, opening the window and its renderer (and the renderer
// again when its drawing device came back empty), and giving all of it back.
#include "platform/sdl/sdl_layer.h"

#include <SDL_image.h>

#include "platform/host/display_connection.h"
#include "platform/host/drawing_device.h"
#include "platform/host/frame_wait.h"
#include "platform/host/held_keys.h"
#include "platform/host/on_screen_keys.h"
#include "platform/host/start_steps.h"
#include "platform/sdl/video_driver.h"

namespace platform {
namespace {

SDL_Window* openWindow(const StartSettings& settings) {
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
SDL_Renderer* openRenderer(SDL_Window* window) {
  SDL_Renderer* opened =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (opened == nullptr) {
    opened = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  return opened;
}

}  // namespace

const char* SdlLayer::open(const StartSettings& settings) {
  // SDL's start and the renderer's making are a step of their own.
  betweenStartSteps();
  // Before SDL connects to the display, so that no moment of the game is left uncovered.
  endGameWhenDisplayIsLost();
  prepareFrameWait();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return "Cannot start SDL video";
  }
  if (!mayPlayOn(SDL_GetCurrentVideoDriver())) {
    SDL_SetError("SDL's %s video driver shows no window", SDL_GetCurrentVideoDriver());
    return "No display to show the game on";
  }
  SdlGamepads::startSubsystem();
  window_ = openWindow(settings);
  if (window_ == nullptr) {
    return "Cannot open the window";
  }
  renderer_ = openRenderer(window_);
  if (renderer_ == nullptr) {
    return "Cannot create a renderer";
  }
  betweenStartSteps();
  SDL_ShowWindow(window_);
  // SDL turns text input on when it starts on the desktop; the game takes no text, and with
  // an input method active a stray letter would begin a composition that swallows Return, the
  // arrows and Escape until it ends. Off again whenever the window becomes active
  // (sdl_layer_events.cpp).
  SDL_StopTextInput();
  readTextureLimits();
  startFrameWait(window_, renderer_);
  offerOnScreenKeys();
  return nullptr;
}

void SdlLayer::remakeRenderer() {
  for (Image& image : images_) {
    if (image.texture != nullptr) {
      SDL_DestroyTexture(image.texture);
      image.texture = nullptr;
    }
  }
  stopFrameWait();
  destroyRendererOfOpenWindow(renderer_);
  renderer_ = openRenderer(window_);
  if (renderer_ == nullptr) {
    // Nothing is drawn then, but the game runs on and can be ended as ever.
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                 "Cannot create a renderer again after the drawing device came back: %s",
                 SDL_GetError());
    return;
  }
  readTextureLimits();
  startFrameWait(window_, renderer_);
  remakeTextures();
}

SdlLayer::~SdlLayer() {
  stopReadingHeldKeys();
  for (const Image& image : images_) {
    SDL_DestroyTexture(image.texture);
  }
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
  }
  stopFrameWait();
  gamepads_.closeAll();
  IMG_Quit();
  SDL_Quit();
}

}  // namespace platform
