// The conquest screen.
#include "scenes/cconquestscene.h"

#include "00_managementclasses/cimagemanager.h"
#include "03_otherclasses/callkeysstate.h"
#include "03_otherclasses/keycodes.h"

CConquestScene::CConquestScene()
    : map_(std::make_unique<CConquestMap>()),
      protagonist_(std::make_unique<CProtagonistCharacter>()) {}

void CConquestScene::update(const CImageManager& images, const CAllKeysState& keys) {
  // Back to front: background, grid, then the protagonist over both.
  images.draw(0, 0, kImageConquestBack, kDrawOpaque);
  map_->draw(images, keys);
  protagonist_->update(images, keys);
  if (keys.isPushed(keycode::kReturn)) {
    request_ = kSceneTerminal;
  }
}
