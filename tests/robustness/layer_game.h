// The game's own objects on the real SDL layer, stepped one frame at a time by a test, with
// each frame read back before it is presented. One per process, like the game itself.
#pragma once

#include <filesystem>

#include "00_managementclasses/cimagemanager.h"
#include "00_managementclasses/cscenemanager.h"
#include "03_otherclasses/callkeysstate.h"
#include "started_platform.h"

class LayerGame {
 public:
  // Starts the layer and loads the images from workingDirectory/01_Images, as the game does
  // at start-up. started() tells whether the window opened.
  explicit LayerGame(const std::filesystem::path& workingDirectory);
  ~LayerGame();
  LayerGame(const LayerGame&) = delete;
  LayerGame& operator=(const LayerGame&) = delete;

  bool started() const { return started_; }
  // One frame in the game loop's order; gives the back buffer as the frame left it.
  platform::testing::Picture runFrame();
  // Queues a key press or release of an SDL scancode, seen by the next frame.
  static void pushKey(int scancode, bool down);

 private:
  CImageManager images_;
  CSceneManager scenes_;
  CAllKeysState keys_;
  bool started_ = false;
};
