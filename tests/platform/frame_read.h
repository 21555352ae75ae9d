// A frame of the game reading the table of held codes: what the tests of the input sources
// put between a press and its release to make the press one a frame has seen, as a key held
// longer than a frame is.
#pragma once

#include "platform/sdl/held_inputs.h"

namespace platform {

inline KeySnapshot aFrameReads(HeldInputs& inputs) {
  KeySnapshot snapshot;
  inputs.readForFrame(snapshot);
  return snapshot;
}

}  // namespace platform
