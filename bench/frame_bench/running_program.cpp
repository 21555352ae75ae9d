// Starting a measured program under the present shim, and reading its /proc figures.
#include "running_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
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

double RunningProgram::cpuSeconds() const {
  std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name is in parentheses and may hold spaces; the fields after it are plain.
  const std::size_t afterName = text.rfind(')');
  if (afterName == std::string::npos) {
    return 0.0;
  }
  std::istringstream fields(text.substr(afterName + 2));
  // Fields 3 to 13 come before utime (14) and stime (15).
  std::string skipped;
  for (int field = 3; field <= 13; ++field) {
    fields >> skipped;
  }
  unsigned long long userTicks = 0;
  unsigned long long systemTicks = 0;
  fields >> userTicks >> systemTicks;
  return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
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
