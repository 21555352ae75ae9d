// What every screen of the game is: one update per frame, and a request for the next screen.
#pragma once

#include "00_managementclasses/scenekind.h"

class CImageManager;
class CAllKeysState;

class CSceneBase {
 public:
  // Runs one frame of the scene: draws it and reacts to keys.
  virtual void update(const CImageManager& images, const CAllKeysState& keys);
  virtual ~CSceneBase() = default;

  // The screen this scene wants next; the scene manager acts on it at the next frame.
  SceneKind getRequest() const { return request_; }

 protected:
  // Written only by the scene's own update.
  SceneKind request_ = kSceneNone;
};
