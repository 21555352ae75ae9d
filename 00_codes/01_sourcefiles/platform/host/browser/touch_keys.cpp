// Browser host, the page's touch controls: each on-screen key is the keyboard key at its place
// (by the key's `code`, as the page's key events name it), fed to the game's on-screen keys.
#include <SDL_scancode.h>
#include <emscripten.h>

#include "platform/host/host.h"
#include "platform/sdl/on_screen_keys.h"

namespace platform {
namespace {

// Gives the page Module.touchKey(code, held), which its touch controls call whenever a control
// gets its first finger or loses its last.
// clang-format off
EM_JS(void, offerTouchKeys, (int up, int down, int left, int right, int enter), {
  var scancodes = {ArrowUp: up, ArrowDown: down, ArrowLeft: left, ArrowRight: right, Enter: enter};
  Module.touchKey = function (code, held) {
    if (code in scancodes) {
      Module['_quillmoorTouchKey'](scancodes[code], held ? 1 : 0);
    }
  };
});
// clang-format on

}  // namespace

void offerOnScreenKeys() {
  offerTouchKeys(SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
                 SDL_SCANCODE_RETURN);
}

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void quillmoorTouchKey(int scancode, int held) {
  platform::holdOnScreenKey(static_cast<SDL_Scancode>(scancode), held != 0);
}
