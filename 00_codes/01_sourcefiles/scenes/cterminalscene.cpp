// The terminal screen.
#include "scenes/cterminalscene.h"

#include "00_managementclasses/cimagemanager.h"
#include "03_otherclasses/callkeysstate.h"
#include "03_otherclasses/keycodes.h"

void CTerminalScene::update(const CImageManager& images, const CAllKeysState& keys) {
  images.draw(0, 0, kImageTerminalBack, kDrawOpaque);
  if (keys.isPushed(keycode::kReturn)) {
    request_ = kSceneTitle;
  }
}
