// The scene base: a scene that draws nothing and never asks to leave.
#include "scenes/cscenebase.h"

void CSceneBase::update(const CImageManager& /*images*/, const CAllKeysState& /*keys*/) {}
