// Start-up, the frame loop and shut-down.
#include "frameloop.h"

#include "00_managementclasses/cimagemanager.h"
#include "00_managementclasses/cscenemanager.h"
#include "03_otherclasses/callkeysstate.h"
#include "03_otherclasses/keycodes.h"
#include "layoutconstants.h"
#include "platform/platform.h"

namespace {
constexpr const char* kWindowTitle = "Quillmoor";
constexpr int kColourDepth = 32;
constexpr int kRefreshRate = 60;  // only a full screen would use it

// Live for the whole process and are never destroyed; the platform's shut-down releases
// the images they refer to.
CImageManager* images = nullptr;
CSceneManager* scenes = nullptr;
CAllKeysState* keys = nullptr;
}  // namespace

int runGame() {
  // None of these touch the platform, so they may come before it starts.
  images = new CImageManager();
  scenes = new CSceneManager();
  keys = new CAllKeysState();

  platform::setWindowTitle(kWindowTitle);
  platform::setWindowed(true);
  platform::setScreenMode(kScreenWidth, kScreenHeight, kColourDepth, kRefreshRate);
  platform::setLogging(false);
  if (platform::start() != 0) {
    // Nothing was opened, so there is nothing to stop.
    return -1;
  }
  platform::drawToBackBuffer();
  // An image that fails to load just never shows.
  images->load();

  // Escape is only looked at while the window is still there.
  while (platform::pumpEvents() == 0 && !platform::isKeyDown(keycode::kEscape)) {
    platform::clearScreen();
    // Keys before scenes, so every scene in this frame sees the same presses.
    keys->update();
    scenes->update(*images, *keys);
    // Waits for the display's refresh: the only clock the game has.
    platform::presentFrame();
  }

  platform::stop();
  return 0;
}
