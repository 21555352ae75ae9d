// Every host implements this in its own folder; only platform/sdl/ calls it.
// On-screen keys: browser/ (the page's touch controls), desktop/ (none).
#pragma once

namespace platform {

// Opens the way from whatever shows keys on the screen to the game (pressOnScreenKey and
// liftOnScreenKey), once the layer has started.
void offerOnScreenKeys();

}  // namespace platform
