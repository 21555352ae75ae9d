// Desktop host (Linux, Windows); may use SDL.
// The paused game on the desktop: while its window is minimised, hidden or without keyboard
// focus, it sleeps in SDL's event wait.
#include <SDL.h>

#include "platform/host/pause_wait.h"
#include "platform/sdl/video_driver.h"

namespace platform {
namespace {

// Headless video drivers (the tests') have no keyboard focus to give; their windows count as
// focused.
bool videoDriverTracksFocus() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || showsAWindow(driver);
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
// SDL 2.26's event wait falls back to polling every millisecond while it updates open pads
// itself, which would wake a paused game about a thousand times a second with a pad plugged
// in. So pads are left alone while the game sleeps: a pad plugged in, pulled out or pressed
// meanwhile is read once on waking, and the layer then takes every pad as it stands.
bool sleepUntilWoken() {
  SDL_SetHintWithPriority(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0", SDL_HINT_OVERRIDE);
  const bool woken = SDL_WaitEvent(nullptr) != 0;
  SDL_ResetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);
  SDL_GameControllerUpdate();
  return woken;
}

}  // namespace platform
