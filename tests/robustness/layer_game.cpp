// The frame of the game loop, run against the SDL layer, and the picture it left on screen.
#include "layer_game.h"

#include <SDL.h>

#include "platform/platform.h"

LayerGame::LayerGame(const std::filesystem::path& workingDirectory) {
  // The image table's paths are relative, so the working directory decides what is found.
  std::filesystem::current_path(workingDirectory);
  platform::setWindowTitle("Quillmoor robustness");
  platform::setWindowed(true);
  platform::setScreenMode(platform::testing::kScreenWidth, platform::testing::kScreenHeight, 32,
                          60);
  platform::setLogging(false);
  started_ = platform::start() == 0;
  if (started_) {
    platform::drawToBackBuffer();
    images_.load();
  }
}

LayerGame::~LayerGame() {
  platform::stop();
}

platform::testing::Picture LayerGame::runFrame() {
  platform::pumpEvents();
  platform::clearScreen();
  keys_.update();
  scenes_.update(images_, keys_);
  platform::presentFrame();
  // Read once the frame is over: a frame that repeats the picture on screen is not drawn, so
  // the back buffer holds the frame only once the layer has decided.
  return platform::testing::readBackBuffer();
}

void LayerGame::pushKey(int scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  SDL_PushEvent(&event);
}
