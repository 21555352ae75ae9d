// Browser host; may use SDL and the page's JavaScript (emscripten).
// Frame waits in the browser: a shown frame sleeps until the page's next animation frame, so
// the game runs at the page's own rate, and not at all while the page is hidden.
#include <SDL.h>
#include <emscripten.h>

#include "platform/host/host.h"

namespace platform {
namespace {

// The page counts the game's frames (one per animation frame, presented or not) and notes when the
// first one came (in ms since the page's navigation began), for anyone who watches it: the tests
// and the benchmark; the page takes its stand-in picture away then (Module.onFirstFrame), in
// the same task, so the browser shows the frame in its place. The loop sleeps here, through
// the browser's event loop, until the next animation frame.
// clang-format off
EM_ASYNC_JS(void, countFrameAndWaitForAnimationFrame, (), {
  Module.framesShown = (Module.framesShown || 0) + 1;
  if (Module.framesShown === 1) {
    Module.firstFrameAt = performance.now();
    if (Module.onFirstFrame) {
      Module.onFirstFrame();
    }
  }
  await new Promise(function (resolve) { requestAnimationFrame(resolve); });
});

// What spoils the picture on the page without an SDL event: the page refits the canvas
// (resized, zoomed to another device pixel ratio, full screen entered or left; fit.js says so
// with "picturefit"). (A WebGL context given back after it was lost spoils more than the
// picture: drawing_device.cpp.) Listened for from the first frame on; the flag is read and
// cleared once a frame.
EM_JS(int, takePageSpoiledPicture, (), {
  if (!Module.spoilWatched) {
    Module.spoilWatched = true;
    Module.pictureSpoiled = false;
    var spoil = function () { Module.pictureSpoiled = true; };
    var stage = document.getElementById('stage');
    if (stage) {
      stage.addEventListener('picturefit', spoil);
    }
    document.addEventListener('fullscreenchange', spoil);
    window.addEventListener('resize', spoil);
  }
  var spoiled = Module.pictureSpoiled;
  Module.pictureSpoiled = false;
  return spoiled ? 1 : 0;
});
// clang-format on

}  // namespace

// Before SDL_Init, which reads it: SDL would otherwise yield to the browser inside every
// present and the loop would come straight back, two to four times a frame, dragging the page
// below its own rate.
void prepareFrameWait() {
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
}

void startFrameWait(SDL_Window* /*window*/, SDL_Renderer* /*renderer*/) {}

void presentAndWait(SDL_Renderer* renderer) {
  SDL_RenderPresent(renderer);
  countFrameAndWaitForAnimationFrame();
}

// The animation frame paces every frame, so a frame that shows nothing new can always leave
// the canvas as it is: the browser keeps showing what it last composited.
bool mayWaitWithoutPresenting() {
  return true;
}

void waitWithoutPresenting() {
  countFrameAndWaitForAnimationFrame();
}

bool hostSpoiledPicture() {
  return takePageSpoiledPicture() != 0;
}

// The next animation frame is always a whole frame away: nothing to catch up after a pause.
void restartFrameWait() {}

void stopFrameWait() {}

bool isFrameWaitPacingItself() {
  return false;
}

}  // namespace platform
