// Browser host; may use SDL and the page's JavaScript (emscripten).
// The paused game in the browser: while the page is hidden, the game's canvas does not have
// the keyboard or the canvas has lost its drawing context, it sleeps until the page's focus
// or visibility changes or the context comes back.
#include <SDL_keyboard.h>
#include <emscripten.h>

#include "platform/host/host.h"

namespace platform {
namespace {

// The browser window's own focus counts too: its canvas keeps being the active element when
// another program takes the keyboard. Without its drawing context (drawing_device.cpp) the
// game is not seen, and does not run blind.
// clang-format off
EM_JS(int, pageLetsGameRun, (), {
  return document.visibilityState === 'visible' && document.hasFocus() &&
         document.activeElement === Module['canvas'] && !Module.drawingContextLost;
});

// Sleeps through the browser's event loop until something may have let the game run again.
// The page is told while the game sleeps, for whoever must know that no frame runs until it
// wakes (the browser suite).
EM_ASYNC_JS(void, waitForFocusOrVisibility, (), {
  Module.gameAsleep = true;
  await new Promise(function (resolve) {
    var canvas = Module['canvas'];
    function wake() {
      Module.gameAsleep = false;
      canvas.removeEventListener('focus', wake);
      canvas.removeEventListener('webglcontextrestored', wake);
      window.removeEventListener('focus', wake);
      document.removeEventListener('visibilitychange', wake);
      resolve();
    }
    canvas.addEventListener('focus', wake);
    canvas.addEventListener('webglcontextrestored', wake);
    window.addEventListener('focus', wake);
    document.addEventListener('visibilitychange', wake);
  });
});
// clang-format on

}  // namespace

bool gameMayRun(SDL_Window* /*window*/) {
  return pageLetsGameRun() != 0;
}

bool sleepUntilWoken() {
  // The key-up of a key held as the canvas lost the keyboard goes elsewhere. The layer has let
  // go of its keys; SDL must too, or it takes that key's next press for a repeat.
  SDL_ResetKeyboard();
  waitForFocusOrVisibility();
  return true;
}

}  // namespace platform
