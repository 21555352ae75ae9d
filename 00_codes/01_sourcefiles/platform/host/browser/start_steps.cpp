// Browser host; may use the page's JavaScript (emscripten).
// The game's start in the browser sleeps through the browser's event loop between its steps
// (a task of its own each), so that the page's main thread is never held long: the page
// keeps painting and answering input while the renderer is made and the images are decoded.
#include <emscripten.h>

#include "platform/host/host.h"

namespace platform {
namespace {

// clang-format off
EM_ASYNC_JS(void, letThePageRun, (), {
  await new Promise(function (resolve) { setTimeout(resolve, 0); });
});
// clang-format on

}  // namespace

void betweenStartSteps() {
  letThePageRun();
}

}  // namespace platform
