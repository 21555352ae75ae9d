// On-screen keys pressed into the table of held codes, one source per key.
#include "platform/sdl/on_screen_keys.h"

#include "platform/sdl/sdl_keymap.h"

namespace platform {

OnScreenKeys::OnScreenKeys(HeldInputs& inputs) : inputs_(inputs), device_(inputs.newDevice()) {}

void OnScreenKeys::hold(SDL_Scancode scancode, bool held) {
  const InputSource key{device_, scancode};
  if (held) {
    inputs_.press(key, gameKeyCodeFor(scancode));
  } else {
    inputs_.release(key);
  }
}

}  // namespace platform
