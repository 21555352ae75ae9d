// xdotool, xwd and ImageMagick behind plain functions. Window ids are numbers, so they are
// safe to put in a command line as they are.
#include "desktop.h"

#include <cstdio>
#include <sstream>

namespace desktop {
namespace {

// Runs a shell command; its standard output, or nothing when it failed.
std::optional<std::string> outputOf(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) {
    return std::nullopt;
  }
  std::string output;
  char buffer[256];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  if (pclose(pipe) != 0) {
    return std::nullopt;
  }
  return output;
}

bool succeeds(const std::string& command) {
  return outputOf(command).has_value();
}

}  // namespace

std::optional<std::string> windowOf(pid_t pid, std::chrono::seconds timeout) {
  const std::optional<std::string> found =
      outputOf("timeout " + std::to_string(timeout.count()) +
               " xdotool search --sync --onlyvisible --pid " + std::to_string(pid));
  if (!found) {
    return std::nullopt;
  }
  std::istringstream lines(*found);
  std::string window;
  if (!(lines >> window)) {
    return std::nullopt;
  }
  return window;
}

bool activate(const std::string& window) {
  return succeeds("timeout 10 xdotool windowactivate --sync " + window);
}

bool focus(const std::string& window) {
  return succeeds("timeout 10 xdotool windowfocus --sync " + window);
}

bool keyDown(const char* keyName) {
  return succeeds(std::string("timeout 10 xdotool keydown ") + keyName);
}

bool keyUp(const char* keyName) {
  return succeeds(std::string("timeout 10 xdotool keyup ") + keyName);
}

bool minimise(const std::string& window) {
  return succeeds("timeout 10 xdotool windowminimize --sync " + window);
}

std::string pixelSignature(const std::string& window) {
  const std::optional<std::string> signature =
      outputOf("xwd -silent -id " + window + " | convert xwd:- -format '%#' info:");
  return signature ? *signature : std::string();
}

bool saveScreenshot(const std::string& window, const std::string& path) {
  return succeeds("xwd -silent -id " + window + " | convert xwd:- 'png:" + path + "'");
}

}  // namespace desktop
