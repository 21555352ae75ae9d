// For the platform tests only (the game never includes this): the SDL objects behind the
// layer, so that a test can read back the back buffer, look at the window and at an image's
// texture, and how the frame wait chose to pace frames.
#pragma once

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace platform {

// True once the layer holds the frame rate itself instead of trusting presentation to wait;
// each host's frame wait answers it (host/<host>/frame_wait.cpp).
bool isFrameWaitPacingItself();

namespace testaccess {

SDL_Window* window();      // null while the layer is stopped
SDL_Renderer* renderer();  // null while the layer is stopped
// The texture an image handle draws with; null while stopped or for a handle never given.
SDL_Texture* texture(int handle);

}  // namespace testaccess
}  // namespace platform
