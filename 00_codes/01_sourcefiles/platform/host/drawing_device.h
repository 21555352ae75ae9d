// Every host implements these in its own folder; only platform/sdl/ calls them.
// What a host knows of the drawing device that SDL does not say: browser/ (the page's WebGL
// context, lost and given back), windows/ (a lost Direct3D 9 device), linux/ (the X server's
// GL, which loses nothing).
#pragma once

struct SDL_Renderer;

namespace platform {

// Whether the drawing device was lost and has come back since the last call: nothing made on
// it before is left, not even the renderer's own, so the renderer is made again, and every
// texture with it.
bool hostDrawingDeviceCameBack();
// Destroys a renderer that is to be made again for the same window.
void destroyRendererOfOpenWindow(SDL_Renderer* renderer);
// Whether the frame just presented may not have reached the screen (its device lost, the
// present dropped without a word): the next frame is then drawn and presented whatever it
// draws.
bool presentMayNotHaveShown(SDL_Renderer* renderer);

}  // namespace platform
