// Every host; may use SDL.
// Everything the SDL layer holds between start() and stop(), as one object: start() makes it,
// stop() destroys it, so nothing it held can outlive a stop.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/frame_record.h"
#include "platform/sdl/held_inputs.h"
#include "platform/sdl/on_screen_keys.h"
#include "platform/sdl/sdl_gamepads.h"
#include "platform/sdl/sdl_keyboard.h"

namespace platform {

// What the game chose before start(); it outlives the layer, since a later start uses it too.
struct StartSettings {
  std::string title;
  bool windowed = true;
  int width = 960;
  int height = 540;
  int refreshRate = 60;
  bool logging = true;
};

class SdlLayer {
 public:
  SdlLayer() = default;
  // Releases every image, the renderer, the window and the pads, and quits SDL, whatever
  // open() got as far as.
  ~SdlLayer();
  SdlLayer(const SdlLayer&) = delete;
  SdlLayer& operator=(const SdlLayer&) = delete;

  // Starts SDL, opens the window and its renderer and shows the window. Null on success;
  // otherwise what failed (SDL_GetError() says why), and the layer is to be destroyed.
  const char* open(const StartSettings& settings);

  // The window's events (sdl_layer_events.cpp): 0 while the game may go on, -1 once it is
  // closed. While the game may not run, this sleeps until it may or is closed.
  int pumpEvents();
  HeldInputs& inputs() { return inputs_; }
  OnScreenKeys& onScreenKeys() { return onScreenKeys_; }

  // Drawing (sdl_layer_drawing.cpp).
  void drawToBackBuffer();
  void clearScreen();
  void presentFrame();
  // quietDecoder: the PNG decoder's own complaints are thrown away.
  int loadImage(const char* path, bool quietDecoder);
  void drawImage(int x, int y, int handle, int transparencyFlag);

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  // Null for a handle the layer never gave, or an image it could not make again.
  SDL_Texture* texture(int handle) const;

 private:
  struct Image {
    // Null while the image cannot be drawn: its file no longer gives a picture the renderer
    // can hold, since the textures were made again.
    SDL_Texture* texture;
    int width;
    int height;
    // Where the picture was read from: a texture lost with its device is made again from it.
    std::string path;
  };

  // Events and keys.
  void handleEvent(const SDL_Event& event);
  void drainEvents();
  void sleepWhilePaused();
  void letGoOfKeyboard();
  void adoptHeldKeys();

  // Drawing.
  // The picture in the file as a texture of this renderer, and its size; null when there is
  // none (no file, no PNG, too large).
  SDL_Texture* textureFromFile(const char* path, int& width, int& height) const;
  // The drawing device lost what was made on it: every image is read again from its file.
  void remakeTextures();
  // The drawing device came back empty, the renderer's own state lost as well
  // (sdl_layer.cpp).
  void remakeRenderer();
  void readTextureLimits();
  bool fitsInTexture(std::uint32_t width, std::uint32_t height) const;
  void paintBlack();
  void draw(const RecordedDraw& recorded);
  void drawHeldDraws();
  void showLastFrameAgain();
  void spoilPicture() { pictureSpoiled_ = true; }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int maxTextureWidth_ = 0;
  int maxTextureHeight_ = 0;
  std::vector<Image> images_;
  // The PNG decoder's own complaints are thrown away (logging off).
  bool quietDecoder_ = false;
  FrameRecord frames_;
  // Set while the picture on screen may not be the last frame drawn (nothing presented yet,
  // the window uncovered, the render targets or the device lost, a present that may have been
  // dropped, the first frame after a pause): the next frame is drawn and presented whatever
  // it draws.
  bool pictureSpoiled_ = true;
  // Set from clearing the back buffer for as long as the frame being drawn repeats the shown
  // one: its draws are only recorded, and drawn after all once one differs. A frame that ends
  // as the shown one did is neither drawn nor presented.
  bool holdingDraws_ = false;

  // Who holds each key code: the keyboard's keys, every pad's buttons and stick, and the
  // keys shown on the screen.
  HeldInputs inputs_;
  SdlKeyboard keyboard_{inputs_};
  SdlGamepads gamepads_{inputs_};
  OnScreenKeys onScreenKeys_{inputs_};
  // Set until the key table has been brought in line with the keys the system says are down:
  // at start-up and after each focus loss, so keys held meanwhile count as held.
  bool keysNeedReading_ = true;
  // Set while the table holds a key only because the system said so: SDL never saw it go
  // down and will not pass on its release, so the system is asked again each frame until it
  // is up.
  bool keysHeldUnseen_ = false;
  bool closeRequested_ = false;
};

}  // namespace platform
