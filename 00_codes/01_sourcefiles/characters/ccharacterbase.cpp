// The one conversion from grid space (y up) to the screen (y down).
#include "characters/ccharacterbase.h"

#include "00_managementclasses/cimagemanager.h"
#include "layoutconstants.h"

void CCharacterBase::draw(const CImageManager& images, int imageIndex) const {
  const int screenX = kGridLeft + x_;
  const int screenY = kScreenHeight - kTileSize - y_;
  images.draw(screenX, screenY, imageIndex, kDrawOpaque);
}
