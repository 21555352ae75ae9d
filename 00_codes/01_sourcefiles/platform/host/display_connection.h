// Every host implements this in its own folder; only platform/sdl/ calls it.
// A display that goes away: x11/ (the X server stopped, the session ended), windows/ and
// browser/ (the window system is the game's own machine or page: no connection to lose).
#pragma once

namespace platform {

// How the game ends when its display has gone: not 0 (the player quit) nor -1 (it could not
// start).
inline constexpr int kDisplayLostStatus = 1;

// From now on, a connection to the display that breaks ends the game at once with
// kDisplayLostStatus, in every state (running, paused, on a still screen). The process ends
// there and then: the system frees the single-copy lock with it, and nothing tries to give
// back a window, renderer or SDL whose display is gone (that waits for an answer that never
// comes). Called before SDL starts, and may be called again.
void endGameWhenDisplayIsLost();

}  // namespace platform
