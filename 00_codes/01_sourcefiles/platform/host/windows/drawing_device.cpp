// Windows host; may use SDL and Direct3D 9.
// The drawing device on Windows. SDL's Direct3D 9 renderer drops every present while its
// device is lost (another program took the screen, the session was locked, the display's
// mode changed) and says nothing; it resets the device at the first present after the device
// may be reset, and only then tells of it (SDL_RENDER_TARGETS_RESET). The layer asks the
// device itself after each present, so that a present dropped is drawn again, and again,
// until one reaches the screen. SDL's other renderers remake their device themselves and say
// so (SDL_RENDER_DEVICE_RESET).
#include "platform/host/drawing_device.h"

#include <SDL.h>
#include <SDL_system.h>
#include <d3d9.h>

namespace platform {

bool hostDrawingDeviceCameBack() {
  return false;
}

void destroyRendererOfOpenWindow(SDL_Renderer* renderer) {
  SDL_DestroyRenderer(renderer);
}

bool presentMayNotHaveShown(SDL_Renderer* renderer) {
  // Null for every renderer but Direct3D 9's.
  IDirect3DDevice9* device = SDL_RenderGetD3D9Device(renderer);
  if (device == nullptr) {
    return false;
  }
  const HRESULT state = device->TestCooperativeLevel();
  device->Release();
  return state != D3D_OK;
}

}  // namespace platform
