// Every host; may use SDL.
// The keyboard as an input source: its keys' events pressed into the table of held codes.
#pragma once

#include <SDL_scancode.h>
#include <SDL_stdinc.h>

#include <array>

#include "platform/sdl/held_inputs.h"

namespace platform {

// One flag per physical key: down or up.
using HeldScancodes = std::array<bool, SDL_NUM_SCANCODES>;

// The keyboard presses into the layer's one table of held codes rather than the game reading
// SDL's keyboard state: the table also holds what the pads and the on-screen keys hold, and
// keys the system says were held while the window was away, which SDL never saw go down.
// Each physical key is a source of its own, because two keys share one game code (both Enter
// keys are Return): letting go of one of them must not release a code the other still holds.
class SdlKeyboard {
 public:
  explicit SdlKeyboard(HeldInputs& inputs);

  // A press SDL marks as a repeat (the key's auto-repeat) is never a new press.
  void press(SDL_Scancode scancode, bool isRepeat = false);
  void release(SDL_Scancode scancode);
  // What the game sees when the window loses focus: every key up.
  void releaseAll();
  // What the operating system says is down when the window becomes active: keys held while
  // it was away are held from now on (so their auto-repeat is no new press), and keys let go
  // meanwhile are up.
  void adopt(const HeldScancodes& held);
  // Whether a key held here is up in `keyState` (SDL's own view, one entry per scancode).
  // SDL passes on the release of a key only if it saw the key go down, so a key adopted from
  // the system that SDL has not seen must be watched through the system until it is let go.
  bool holdsKeysUpIn(const Uint8* keyState) const;

 private:
  InputSource keyAt(int scancode) const { return InputSource{device_, scancode}; }

  HeldInputs& inputs_;
  int device_;
};

}  // namespace platform
