// Every host; may use SDL.
// The display-less video drivers, refused unless a test program allowed them.
#include "platform/sdl/video_driver.h"

#include <cstring>

namespace platform {
namespace {

bool windowlessAllowed = false;

}  // namespace

// offscreen is SDL's fallback where no display answers; dummy is taken only when asked for by
// name.
bool showsAWindow(const char* videoDriver) {
  return std::strcmp(videoDriver, "offscreen") != 0 && std::strcmp(videoDriver, "dummy") != 0;
}

bool mayPlayOn(const char* videoDriver) {
  return videoDriver != nullptr && (windowlessAllowed || showsAWindow(videoDriver));
}

void allowWindowlessVideoForTests(bool allowed) {
  windowlessAllowed = allowed;
}

}  // namespace platform
