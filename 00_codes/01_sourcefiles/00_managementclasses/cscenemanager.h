// Owns the one current scene and swaps it when the scene asks for another.
#pragma once

#include <memory>

#include "00_managementclasses/scenekind.h"
#include "scenes/cscenebase.h"

class CImageManager;
class CAllKeysState;

class CSceneManager {
 public:
  // Starts on the title screen.
  CSceneManager();

  // Once per frame: applies the request the current scene stored last frame, then runs
  // the (possibly new) current scene.
  void update(const CImageManager& images, const CAllKeysState& keys);
  // Replaces the current scene by a fresh one of `kind`; any kind other than title,
  // conquest or terminal leaves the current scene in place.
  void change(SceneKind kind);

 private:
  template <class TScene>
  void replaceWith();

  std::unique_ptr<CSceneBase> currentScene_;
};
