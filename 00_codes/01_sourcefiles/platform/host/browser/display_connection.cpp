// Browser host; may use SDL and the page's JavaScript (emscripten).
// The page is the game's display: it goes only with the game itself, so there is no
// connection to lose and nothing is set up.
#include "platform/host/display_connection.h"

namespace platform {

void endGameWhenDisplayIsLost() {}

}  // namespace platform
