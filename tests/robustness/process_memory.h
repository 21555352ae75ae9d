// This process's memory as the kernel counts it, for checking that a long run stays flat.
#pragma once

#include <optional>

struct ProcessMemory {
  long residentKiB = 0;      // resident now (VmRSS)
  long peakResidentKiB = 0;  // most resident so far (VmHWM)
};

// Nothing when /proc/self/status cannot be read or lacks either figure, so that a check of
// flat memory fails instead of comparing figures it never had.
std::optional<ProcessMemory> readProcessMemory();
