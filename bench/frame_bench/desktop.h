// The X desktop the measured programs run on, handled as a user would through xdotool,
// and read back through xwd screenshots.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace desktop {

// The visible top-level window of a process, waiting up to `timeout` for it.
std::optional<std::string> windowOf(pid_t pid, std::chrono::seconds timeout);
bool activate(const std::string& window);
bool focus(const std::string& window);
// A key pressed or let go, sent to whichever window has the focus.
bool keyDown(const char* keyName);
bool keyUp(const char* keyName);
bool minimise(const std::string& window);
// A digest of the window's pixels (ImageMagick's signature); empty when it cannot be read.
std::string pixelSignature(const std::string& window);
// Writes the window's pixels to a PNG file; false when it cannot.
bool saveScreenshot(const std::string& window, const std::string& path);

}  // namespace desktop
