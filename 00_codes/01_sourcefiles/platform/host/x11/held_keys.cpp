// X11 host; may use SDL and Xlib.
// The keys down right now on X11: the X server's key map, read on the game window's display.
#include <SDL_syswm.h>

#include "platform/host/held_keys.h"
#include "platform/sdl/os_key_codes.h"

namespace platform {

bool readHeldKeys(SDL_Window* window, HeldScancodes& held) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  // One bit per X key code, eight to a byte.
  char keyBits[32];
  XQueryKeymap(info.info.x11.display, keyBits);
  held.fill(false);
  for (int xKeycode = 0; xKeycode < 256; ++xKeycode) {
    if ((keyBits[xKeycode / 8] >> (xKeycode % 8) & 1) != 0) {
      const SDL_Scancode scancode = scancodeForXKeycode(xKeycode);
      if (scancode != SDL_SCANCODE_UNKNOWN) {
        held[scancode] = true;
      }
    }
  }
  return true;
}

// Asking the X server leaves nothing set up.
void stopReadingHeldKeys() {}

}  // namespace platform
