// Keys shown on the screen (the browser page's touch controls) as an input source: each finger
// on a key holds it in the table of held codes as the keyboard's key at its place would.
#pragma once

#include <SDL_scancode.h>

#include "platform/sdl/held_inputs.h"

namespace platform {

class OnScreenKeys {
 public:
  explicit OnScreenKeys(HeldInputs& inputs);

  // `finger` (any number that tells it from the other fingers on the screen) is on the
  // on-screen key for the keyboard key at `scancode`, and on no other. The table counts the
  // fingers: a key is down while any finger is on it.
  void press(int finger, SDL_Scancode scancode);
  // `finger` is on no key any more.
  void lift(int finger);

 private:
  HeldInputs& inputs_;
  int device_;
};

// The running game's on-screen keys; nothing while the game is not running. For the host
// whose page shows the keys.
void pressOnScreenKey(int finger, SDL_Scancode scancode);
void liftOnScreenKey(int finger);

}  // namespace platform
