// This process's memory as the kernel counts it, for checking that a long run stays flat.
#pragma once

struct ProcessMemory {
  long residentKiB = -1;      // resident now (VmRSS)
  long peakResidentKiB = -1;  // most resident so far (VmHWM)
};

ProcessMemory readProcessMemory();
