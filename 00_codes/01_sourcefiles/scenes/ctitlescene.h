// The title screen: its picture, and Return to start a round.
#pragma once

#include "scenes/cscenebase.h"

class CTitleScene : public CSceneBase {
 public:
  void update(const CImageManager& images, const CAllKeysState& keys) override;
};
