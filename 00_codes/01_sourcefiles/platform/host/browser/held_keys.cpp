// Browser host; may use SDL and the page's JavaScript (emscripten).
// Keys held across activation in the browser: a page cannot ask which keys are down, so the
// browser never tells; a key held meanwhile counts once its next press arrives.
#include "platform/host/host.h"

namespace platform {

bool readHeldKeys(SDL_Window* /*window*/, HeldScancodes& /*held*/) {
  return false;
}

void stopReadingHeldKeys() {}

}  // namespace platform
