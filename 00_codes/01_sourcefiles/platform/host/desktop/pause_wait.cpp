// Desktop host (Linux and Windows), the paused game: while its window is minimised, hidden or
// without keyboard focus, it sleeps in SDL's event wait.
#include <SDL.h>

#include <cstring>

#include "platform/host/host.h"

namespace platform {
namespace {

// Headless video drivers have no keyboard focus to give; their windows count as focused.
bool videoDriverTracksFocus() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr ||
         (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
}

}  // namespace

// Read from the window's flags, not from single events: X11 and Windows report the changes
// in different orders.
bool gameMayRun(SDL_Window* window) {
  const Uint32 flags = SDL_GetWindowFlags(window);
  const bool focused = !videoDriverTracksFocus() || (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
  return focused && (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

// Waits for the next event without taking it: the layer handles it with the rest.
bool sleepUntilWoken() {
  return SDL_WaitEvent(nullptr) != 0;
}

}  // namespace platform
