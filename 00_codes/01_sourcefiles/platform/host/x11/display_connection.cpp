// X11 host; may use SDL and Xlib.
// The X server gone: Xlib calls its I/O error handler, never to return. Its default handler
// calls exit(), which runs the game's static destructors, and those shut SDL down on the
// broken connection: Xlib's next call then waits or spins for ever (seen: the game asleep, or
// a core busy, long after its X server had stopped, holding the single-copy lock).
#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/host/display_connection.h"

namespace platform {
namespace {

int endTheGame(Display* /*display*/) {
  SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "The connection to the X server was lost");
  _exit(kDisplayLostStatus);
}

}  // namespace

// Xlib's handler is one for the whole process, so it covers SDL's own connection, whenever
// SDL makes it.
void endGameWhenDisplayIsLost() {
  XSetIOErrorHandler(endTheGame);
}

}  // namespace platform
