// One program under measurement: started with the present shim preloaded, watched through
// /proc, and stopped the way a session ending would stop it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

struct LaunchSettings {
  std::string program;
  std::string argument;          // one argument for it, or none when empty
  std::string workingDirectory;  // holds 01_Images
  std::string shimPath;
  std::string presentLogPath;
  std::string outputPath;        // the program's standard output and error
  std::string runtimeDirectory;  // XDG_RUNTIME_DIR and the single-copy lock's directory, so no
                                 // copy of the game elsewhere interferes
};

// Nanoseconds on CLOCK_MONOTONIC, the clock the present shim stamps with.
std::int64_t monotonicNanoseconds();

class RunningProgram {
 public:
  // Starts the program at once; launchedAt() is taken just before the fork.
  explicit RunningProgram(const LaunchSettings& settings);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }
  std::int64_t launchedAt() const { return launchedAt_; }
  bool isRunning();

  // User plus system time of all its threads so far, in seconds.
  double cpuSeconds() const;
  // Peak resident memory so far (VmHWM), in KiB.
  long peakResidentKiB() const;

  // SIGTERM (SDL turns it into a quit), then SIGKILL if it has not ended within `grace`.
  void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

 private:
  pid_t pid_ = -1;
  std::int64_t launchedAt_ = 0;
  bool ended_ = false;
};
