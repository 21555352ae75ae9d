// The title screen.
#include "scenes/ctitlescene.h"

#include "00_managementclasses/cimagemanager.h"
#include "03_otherclasses/callkeysstate.h"
#include "03_otherclasses/keycodes.h"

void CTitleScene::update(const CImageManager& images, const CAllKeysState& keys) {
  images.draw(0, 0, kImageTitleBack, kDrawOpaque);
  if (keys.isPushed(keycode::kReturn)) {
    request_ = kSceneConquest;
  }
}
