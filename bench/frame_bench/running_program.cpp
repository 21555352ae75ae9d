// Starting a measured program under the present shim, and reading its /proc figures.
#include "running_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

std::int64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

RunningProgram::RunningProgram(const LaunchSettings& settings) {
  launchedAt_ = monotonicNanoseconds();
  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    const int output = open(settings.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output >= 0) {
      dup2(output, STDOUT_FILENO);
      dup2(output, STDERR_FILENO);
    }
    if (chdir(settings.workingDirectory.c_str()) != 0) {
      _exit(127);
    }
    setenv("LD_PRELOAD", settings.shimPath.c_str(), 1);
    setenv("PRESENT_SHIM_LOG", settings.presentLogPath.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", settings.runtimeDirectory.c_str(), 1);
    setenv("QUILLMOOR_TEST_LOCK_DIR", settings.runtimeDirectory.c_str(), 1);
    if (settings.argument.empty()) {
      execl(settings.program.c_str(), settings.program.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(settings.program.c_str(), settings.program.c_str(), settings.argument.c_str(),
            static_cast<char*>(nullptr));
    }
    _exit(127);
  }
}

RunningProgram::~RunningProgram() {
  stop();
}

bool RunningProgram::isRunning() {
  if (ended_) {
    return false;
  }
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    ended_ = true;
  }
  return !ended_;
}

// The process's CPU-time clock counts every thread's time, those that ended included, in
// nanoseconds: /proc's figures come in whole clock ticks (10 ms), as much as a still
// screen spends in a second and a half.
double RunningProgram::cpuSeconds() const {
  clockid_t clock{};
  timespec used{};
  if (clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &used) != 0) {
    return 0.0;
  }
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

long RunningProgram::peakResidentKiB() const {
  std::ifstream file("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  return 0;
}

void RunningProgram::stop(std::chrono::milliseconds grace) {
  if (!isRunning()) {
    return;
  }
  kill(pid_, SIGTERM);
  const auto giveUpAt = std::chrono::steady_clock::now() + grace;
  while (isRunning() && std::chrono::steady_clock::now() < giveUpAt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (isRunning()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    ended_ = true;
  }
}
