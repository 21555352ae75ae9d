// Browser host, the page's touch controls: each on-screen key is the keyboard key at its place
// (by the key's `code`, as the page's key events name it), and each finger on it is its own
// holder of that key in the game's table.
#include <SDL_scancode.h>
#include <emscripten.h>

#include "platform/host/host.h"
#include "platform/sdl/on_screen_keys.h"

namespace platform {
namespace {

// Gives the page Module.fingerOnKey(finger, code) and Module.fingerOff(finger), which its
// touch controls call whenever a finger lands or slides onto a control, and whenever one
// lifts, slides off or is cancelled.
// clang-format off
EM_JS(void, offerTouchKeys, (int up, int down, int left, int right, int enter), {
  var scancodes = {ArrowUp: up, ArrowDown: down, ArrowLeft: left, ArrowRight: right, Enter: enter};
  Module.fingerOnKey = function (finger, code) {
    if (code in scancodes) {
      Module['_quillmoorFingerOnKey'](finger, scancodes[code]);
    }
  };
  Module.fingerOff = function (finger) { Module['_quillmoorFingerOff'](finger); };
});
// clang-format on

}  // namespace

void offerOnScreenKeys() {
  offerTouchKeys(SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
                 SDL_SCANCODE_RETURN);
}

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void quillmoorFingerOnKey(int finger, int scancode) {
  platform::pressOnScreenKey(finger, static_cast<SDL_Scancode>(scancode));
}

extern "C" EMSCRIPTEN_KEEPALIVE void quillmoorFingerOff(int finger) {
  platform::liftOnScreenKey(finger);
}
