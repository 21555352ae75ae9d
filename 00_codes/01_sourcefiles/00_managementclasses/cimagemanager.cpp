// The image table and the one place the game hands image handles to the platform.
#include "00_managementclasses/cimagemanager.h"

#include <cassert>

#include "platform/platform.h"

namespace {
bool isFirstConstruction = true;

// Relative to the working directory the game is started from.
constexpr std::array<const char*, kImageCount> kImagePaths = {
    "01_Images/title_back.png", "01_Images/conquest_back.png", "01_Images/terminal_back.png",
    "01_Images/move_area.png",  "01_Images/not_move_area.png", "01_Images/protagonist_front.png",
};
}  // namespace

CImageManager::CImageManager() {
  // One image table serves the whole game; a second one would be a programming error.
  if (isFirstConstruction) {
    isFirstConstruction = false;
  } else {
    assert(false);
  }
  // Until load() runs nothing is drawable.
  handles_.fill(-1);
}

int CImageManager::load() {
  for (int index = 0; index < kImageCount; ++index) {
    handles_[index] = platform::loadImage(kImagePaths[index]);
  }
  return 0;
}

void CImageManager::draw(int x, int y, int index, int transparencyFlag) const {
  if (index < 0 || index >= kImageCount) {
    return;
  }
  platform::drawImage(x, y, handles_[index], transparencyFlag);
}
