// Desktop host (Linux, Windows).
// The game's start on the desktop runs in one go: its window shows nothing until the first
// frame, and nothing else waits on the game's thread.
#include "platform/host/host.h"

namespace platform {

void betweenStartSteps() {}

}  // namespace platform
