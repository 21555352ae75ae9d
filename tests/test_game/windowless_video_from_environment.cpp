// The game as the test harnesses run it may play on SDL's display-less video drivers where a
// harness asks for it by setting QUILLMOOR_TEST_WINDOWLESS_VIDEO (to anything but nothing),
// beside SDL_VIDEODRIVER naming the driver: a harness that runs it with no window to look at.
// The shipped game refuses those drivers, and reads no variable of its own.
#include <cstdlib>

#include "platform/sdl/video_driver.h"

namespace {

// Made before main() runs, so before the game starts SDL.
struct WindowlessVideoFromEnvironment {
  WindowlessVideoFromEnvironment() {
    const char* allowed = std::getenv("QUILLMOOR_TEST_WINDOWLESS_VIDEO");
    platform::allowWindowlessVideoForTests(allowed != nullptr && allowed[0] != '\0');
  }
} const windowlessVideo;

}  // namespace
