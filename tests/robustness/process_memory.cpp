// Reads VmRSS and VmHWM from /proc/self/status.
#include "process_memory.h"

#include <fstream>
#include <sstream>
#include <string>

std::optional<ProcessMemory> readProcessMemory() {
  std::ifstream status("/proc/self/status");
  ProcessMemory memory;
  bool residentRead = false;
  bool peakRead = false;
  for (std::string line; std::getline(status, line);) {
    std::istringstream fields(line);
    std::string name;
    long kib = 0;
    if (!(fields >> name >> kib)) {
      continue;
    }
    if (name == "VmRSS:") {
      memory.residentKiB = kib;
      residentRead = true;
    } else if (name == "VmHWM:") {
      memory.peakResidentKiB = kib;
      peakRead = true;
    }
  }
  if (!residentRead || !peakRead) {
    return std::nullopt;
  }
  return memory;
}
