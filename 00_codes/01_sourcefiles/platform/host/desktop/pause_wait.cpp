// The paused game on the desktop: while its window is minimised, hidden or without keyboard
// focus, it sleeps in SDL's event wait.
#include <cstring>

#include "platform/host/pause_wait.h"

namespace platform {
namespace {

SDL_Window* pausedWindow = nullptr;
bool driverTracksFocus = true;

// Headless video drivers have no keyboard focus to give; their windows count as focused.
bool videoDriverTracksFocus() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr ||
         (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
}

}  // namespace

// Read from the window's flags, not from single events: X11 and Windows report the changes
// in different orders.
bool gameMayRun() {
  const Uint32 flags = SDL_GetWindowFlags(pausedWindow);
  const bool focused = !driverTracksFocus || (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
  return focused && (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

void startPauseWait(SDL_Window* window) {
  pausedWindow = window;
  driverTracksFocus = videoDriverTracksFocus();
}

// SDL 2.26's event wait falls back to polling every millisecond while it updates open pads
// itself, which would wake a paused game about a thousand times a second with a pad plugged
// in. So pads are left alone while the game sleeps: a pad plugged in, pulled out or pressed
// meanwhile is read once on waking, and the layer then takes every pad as it stands.
PauseOutcome waitWhilePaused(EventHandler handleEvent, const bool& closeRequested) {
  PauseOutcome outcome;
  if (closeRequested || gameMayRun()) {
    return outcome;
  }
  SDL_SetHintWithPriority(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0", SDL_HINT_OVERRIDE);
  while (!closeRequested && !gameMayRun()) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) {
      outcome.waitFailed = true;
      break;
    }
    handleEvent(event);
    while (SDL_PollEvent(&event) != 0) {
      handleEvent(event);
    }
    outcome.slept = true;
  }
  SDL_ResetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);
  SDL_GameControllerUpdate();
  return outcome;
}

}  // namespace platform
