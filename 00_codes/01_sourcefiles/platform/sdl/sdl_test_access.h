// For the platform tests only (the game never includes this): the SDL objects behind the
// layer, so that a test can read back the back buffer and look at the window, and how the
// frame wait chose to pace frames.
#pragma once

struct SDL_Renderer;
struct SDL_Window;

namespace platform {

// True once the layer holds the frame rate itself instead of trusting presentation to wait;
// each host's frame wait answers it (host/<host>/frame_wait.cpp).
bool isFrameWaitPacingItself();

namespace testaccess {

SDL_Window* window();      // null while the layer is stopped
SDL_Renderer* renderer();  // null while the layer is stopped

}  // namespace testaccess
}  // namespace platform
