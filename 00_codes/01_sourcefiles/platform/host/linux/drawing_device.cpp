// Linux host; may use SDL.
// The drawing device on Linux: the X server's GL and SDL's software renderer keep everything
// made on them for as long as the window is open, and show every present.
#include "platform/host/drawing_device.h"

#include <SDL.h>

namespace platform {

bool hostDrawingDeviceCameBack() {
  return false;
}

void destroyRendererOfOpenWindow(SDL_Renderer* renderer) {
  SDL_DestroyRenderer(renderer);
}

bool presentMayNotHaveShown(SDL_Renderer* /*renderer*/) {
  return false;
}

}  // namespace platform
