// How the game sleeps while it may not run, which differs between hosts: host/desktop/
// (a minimised or unfocused window, SDL's event wait) and host/browser/ (a hidden page
// or a canvas without focus, woken by the page's focus and visibility events).
#pragma once

#include <SDL.h>

namespace platform {

using EventHandler = void (*)(const SDL_Event& event);

// Called once the window exists.
void startPauseWait(SDL_Window* window);

// True while the game may run: its window active on the desktop, its page visible and its
// canvas with the keyboard in the browser.
bool gameMayRun();

struct PauseOutcome {
  bool slept = false;       // the game did not run for a while
  bool waitFailed = false;  // waiting itself failed; the game cannot go on
};

// Returns at once while the game may run. Otherwise sleeps until it may run again or until
// closeRequested turns true, passing every event that arrives meanwhile to handleEvent.
PauseOutcome waitWhilePaused(EventHandler handleEvent, const bool& closeRequested);

}  // namespace platform
