// Every host implements these in its own folder; only platform/sdl/ calls them.
// How the paused game sleeps: desktop/ (a minimised, hidden or unfocused window; SDL's event
// wait), browser/ (a hidden page or a canvas without the keyboard; the page's events).
#pragma once

struct SDL_Window;

namespace platform {

// True while the game may run: its window active on the desktop, its page visible and its
// canvas holding the keyboard in the browser.
bool gameMayRun(SDL_Window* window);
// Sleeps, using no processor time, until something may have changed whether the game may run
// (an event waits in SDL's queue, the page's focus or visibility changed). False when the
// wait itself failed and the game cannot go on.
bool sleepUntilWoken();

}  // namespace platform
