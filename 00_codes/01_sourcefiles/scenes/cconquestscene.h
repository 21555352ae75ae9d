// The conquest screen: background, grid and the protagonist; Return ends the round.
#pragma once

#include <memory>

#include "characters/cprotagonistcharacter.h"
#include "scenes/cconquestmap.h"
#include "scenes/cscenebase.h"

class CConquestScene : public CSceneBase {
 public:
  CConquestScene();

  void update(const CImageManager& images, const CAllKeysState& keys) override;

 private:
  // Declared map first, so the protagonist is destroyed before the map.
  std::unique_ptr<CConquestMap> map_;
  std::unique_ptr<CProtagonistCharacter> protagonist_;
};
