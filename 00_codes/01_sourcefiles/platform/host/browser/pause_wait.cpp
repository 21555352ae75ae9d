// The paused game in the browser: while the page is hidden or the game's canvas does not have
// the keyboard, it sleeps until the page's focus or visibility changes.
#include <SDL_keyboard.h>
#include <emscripten.h>

#include "platform/host/pause_wait.h"

namespace platform {
namespace {

// The browser window's own focus counts too: its canvas keeps being the active element when
// another program takes the keyboard.
// clang-format off
EM_JS(int, pageLetsGameRun, (), {
  return document.visibilityState === 'visible' && document.hasFocus() &&
         document.activeElement === Module['canvas'];
});

// Sleeps through the browser's event loop until something may have let the game run again.
EM_ASYNC_JS(void, waitForFocusOrVisibility, (), {
  await new Promise(function (resolve) {
    var canvas = Module['canvas'];
    function wake() {
      canvas.removeEventListener('focus', wake);
      window.removeEventListener('focus', wake);
      document.removeEventListener('visibilitychange', wake);
      resolve();
    }
    canvas.addEventListener('focus', wake);
    window.addEventListener('focus', wake);
    document.addEventListener('visibilitychange', wake);
  });
});
// clang-format on

}  // namespace

void startPauseWait(SDL_Window* /*window*/) {}

bool gameMayRun() {
  return pageLetsGameRun() != 0;
}

PauseOutcome waitWhilePaused(EventHandler handleEvent, const bool& closeRequested) {
  PauseOutcome outcome;
  if (closeRequested || gameMayRun()) {
    return outcome;
  }
  // The key-up of a key held as the canvas lost the keyboard goes elsewhere: the layer lets
  // go of every key, as it does when a desktop window loses focus, and so does SDL, which
  // would otherwise take that key's next press as a repeat of a key still down.
  SDL_ResetKeyboard();
  SDL_Event focusLost{};
  focusLost.type = SDL_WINDOWEVENT;
  focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  handleEvent(focusLost);
  while (!closeRequested && !gameMayRun()) {
    waitForFocusOrVisibility();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      handleEvent(event);
    }
  }
  outcome.slept = true;
  return outcome;
}

}  // namespace platform
