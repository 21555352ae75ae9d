// The terminal screen that closes a round: its picture, and Return back to the title.
#pragma once

#include "scenes/cscenebase.h"

class CTerminalScene : public CSceneBase {
 public:
  void update(const CImageManager& images, const CAllKeysState& keys) override;
};
