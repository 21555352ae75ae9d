// Every host; may use SDL.
// The video drivers the game plays on: only those that show its window. Where no display can
// be reached (no DISPLAY or WAYLAND_DISPLAY: an ssh session, a service), SDL falls back to
// its offscreen driver, which draws into memory nobody sees; the game would then run unseen
// for ever, holding the single-copy lock against the player's next start.
#pragma once

namespace platform {

// Whether a video driver (by SDL's name for it) shows windows: all but SDL's display-less
// offscreen and dummy drivers, which only keep a window's state in memory.
bool showsAWindow(const char* videoDriver);

// Whether the game may play on the video driver SDL started (by SDL's name for it): any
// that shows a window, and the display-less ones (offscreen, dummy) only where a test
// program has allowed them.
bool mayPlayOn(const char* videoDriver);

// Test programs only: lets the layer start on SDL's display-less drivers (true) or refuses
// them as the game does (false, as before any call). The platform tests draw and read back
// on them, with SDL_VIDEODRIVER naming one.
void allowWindowlessVideoForTests(bool allowed);

}  // namespace platform
