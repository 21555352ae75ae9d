// What the present shim wrote: the renderer's name and the time of every present.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PresentLog {
  std::string renderer;                    // empty until the first present
  std::vector<std::int64_t> presentTimes;  // CLOCK_MONOTONIC nanoseconds, in order
};

// Reads the log as it stands; a line still being written is left for the next read.
PresentLog readPresentLog(const std::string& path);
