// Scene switching: a scene asks, the manager swaps at the start of the next frame.
#include "00_managementclasses/cscenemanager.h"

#include <cassert>

#include "scenes/cconquestscene.h"
#include "scenes/cterminalscene.h"
#include "scenes/ctitlescene.h"

namespace {
bool isFirstConstruction = true;
}

CSceneManager::CSceneManager() {
  // One scene manager runs the whole game; a second one would be a programming error.
  if (isFirstConstruction) {
    isFirstConstruction = false;
  } else {
    assert(false);
  }
  currentScene_ = std::make_unique<CTitleScene>();
}

void CSceneManager::update(const CImageManager& images, const CAllKeysState& keys) {
  change(currentScene_->getRequest());
  currentScene_->update(images, keys);
}

void CSceneManager::change(SceneKind kind) {
  switch (kind) {
    case kSceneTitle:
      replaceWith<CTitleScene>();
      break;
    case kSceneConquest:
      replaceWith<CConquestScene>();
      break;
    case kSceneTerminal:
      replaceWith<CTerminalScene>();
      break;
    default:
      break;
  }
}

template <class TScene>
void CSceneManager::replaceWith() {
  // The old scene is gone before the new one is built: nothing of it carries over.
  currentScene_.reset();
  currentScene_ = std::make_unique<TScene>();
}
