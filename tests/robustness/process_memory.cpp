// Reads VmRSS and VmHWM from /proc/self/status.
#include "process_memory.h"

#include <fstream>
#include <sstream>
#include <string>

ProcessMemory readProcessMemory() {
  ProcessMemory memory;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream fields(line);
    std::string name;
    long kib = -1;
    fields >> name >> kib;
    if (name == "VmRSS:") {
      memory.residentKiB = kib;
    } else if (name == "VmHWM:") {
      memory.peakResidentKiB = kib;
    }
  }
  return memory;
}
