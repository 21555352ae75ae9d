// Windows host; may use SDL and the Win32 API.
// The window system is part of the machine the game runs on: there is no connection to a
// display that could break while the game runs, so nothing is set up.
#include "platform/host/display_connection.h"

namespace platform {

void endGameWhenDisplayIsLost() {}

}  // namespace platform
