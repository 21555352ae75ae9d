// On-screen keys pressed into the table of held codes, one source per finger.
#include "platform/sdl/on_screen_keys.h"

#include "platform/sdl/sdl_keymap.h"

namespace platform {

OnScreenKeys::OnScreenKeys(HeldInputs& inputs) : inputs_(inputs), device_(inputs.newDevice()) {}

void OnScreenKeys::press(int finger, SDL_Scancode scancode) {
  inputs_.press(InputSource{device_, finger}, gameKeyCodeFor(scancode));
}

void OnScreenKeys::lift(int finger) {
  inputs_.release(InputSource{device_, finger});
}

}  // namespace platform
