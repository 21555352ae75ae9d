// Browser host; may use SDL and the page's JavaScript (emscripten).
// The drawing device in the browser: the page's WebGL context. The browser may take it back
// (a phone short of memory, the GPU reset, its driver updated); the page asks for it back,
// says so while it is gone (web/page.js), and the game sleeps meanwhile (pause_wait.cpp).
// Given back, it holds nothing of what was made on it, SDL's own shaders and buffers included.
#include "platform/host/drawing_device.h"

#include <SDL.h>
#include <emscripten.h>

namespace platform {
namespace {

// clang-format off
EM_JS(int, takeDrawingContextRestored, (), {
  var restored = !!Module.drawingContextRestored;
  Module.drawingContextRestored = false;
  return restored ? 1 : 0;
});

EM_JS(int, drawingContextLost, (), {
  return Module.drawingContextLost ? 1 : 0;
});

// Emscripten drops every handler of the canvas as a GL context of it is deleted, which the
// renderer's destruction does: SDL's keys, mouse and touch on the canvas would go with it, and
// the new renderer's context registers none again. They are kept through that one deletion.
EM_JS(void, keepCanvasHandlers, (int keep), {
  if (keep) {
    Module.dropCanvasHandlers = JSEvents.removeAllHandlersOnTarget;
    JSEvents.removeAllHandlersOnTarget = function () {};
  } else {
    JSEvents.removeAllHandlersOnTarget = Module.dropCanvasHandlers;
  }
});
// clang-format on

}  // namespace

bool hostDrawingDeviceCameBack() {
  return takeDrawingContextRestored() != 0;
}

void destroyRendererOfOpenWindow(SDL_Renderer* renderer) {
  keepCanvasHandlers(1);
  SDL_DestroyRenderer(renderer);
  keepCanvasHandlers(0);
}

bool presentMayNotHaveShown(SDL_Renderer* /*renderer*/) {
  return drawingContextLost() != 0;
}

}  // namespace platform
