// Keys shown on the screen (the browser page's touch controls) as an input source: each key
// pressed into the table of held codes as the keyboard's key at its place would be.
#pragma once

#include <SDL_scancode.h>

#include "platform/sdl/held_inputs.h"

namespace platform {

class OnScreenKeys {
 public:
  explicit OnScreenKeys(HeldInputs& inputs);

  // The on-screen key for the keyboard key at `scancode` held or let go. Whoever shows the
  // keys says when a key is held: while at least one finger is on it.
  void hold(SDL_Scancode scancode, bool held);

 private:
  HeldInputs& inputs_;
  int device_;
};

// The running game's on-screen keys; nothing while the game is not running. For the host
// whose page shows the keys.
void holdOnScreenKey(SDL_Scancode scancode, bool held);

}  // namespace platform
