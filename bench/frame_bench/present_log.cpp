// Preloading the present shim and reading its log.
#include "present_log.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

PresentLog readPresentLog(const std::string& path) {
  PresentLog log;
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t lineStart = 0;
  for (std::size_t lineEnd = text.find('\n'); lineEnd != std::string::npos;
       lineStart = lineEnd + 1, lineEnd = text.find('\n', lineStart)) {
    const std::string line = text.substr(lineStart, lineEnd - lineStart);
    if (line.rfind("renderer ", 0) == 0) {
      log.renderer = line.substr(9);
    } else if (line.rfind("repaint ", 0) == 0) {
      log.repaintTimes.push_back(std::stoll(line.substr(8)));
    } else if (line.rfind("wake ", 0) == 0) {
      std::istringstream fields(line.substr(5));
      std::int64_t time = 0;
      std::int64_t late = 0;
      if (fields >> time >> late) {
        log.wakeTimes.push_back(time);
        log.wakeLateness.push_back(late);
      }
    } else if (line.rfind("turn ", 0) == 0) {
      log.turnTimes.push_back(std::stoll(line.substr(5)));
    } else if (!line.empty()) {
      log.presentTimes.push_back(std::stoll(line));
    }
  }
  return log;
}

std::string preloadWithPresentShim(const std::string& shimPath) {
  const char* preloaded = std::getenv("LD_PRELOAD");
  if (preloaded == nullptr || *preloaded == '\0') {
    return shimPath;
  }
  return shimPath + ":" + preloaded;
}
