// The game's three long-lived objects on the scripted platform, stepped frame by frame by
// the test itself, for poking at the scene manager between frames.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "00_managementclasses/cimagemanager.h"
#include "00_managementclasses/cscenemanager.h"
#include "03_otherclasses/callkeysstate.h"
#include "platform/platform.h"
#include "scripted_platform.h"

class Stage {
 public:
  explicit Stage(std::vector<std::string> keysDown) {
    scripted::Script script;
    script.keysDown = std::move(keysDown);
    scripted::play(std::move(script));
    images_.load();
  }

  // One frame with the same order of work as the game's loop; returns its index.
  int runFrame() {
    platform::pumpEvents();
    keys_.update();
    scenes_.update(images_, keys_);
    platform::presentFrame();
    return frame_++;
  }

  CSceneManager& scenes() { return scenes_; }

 private:
  CImageManager images_;
  CSceneManager scenes_;
  CAllKeysState keys_;
  int frame_ = 0;
};
