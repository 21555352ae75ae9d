// A program the end-to-end tests start, wait for and stop, always by its own process id.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct LaunchOptions {
  std::vector<std::string> arguments;              // arguments[0] is the program to run
  std::string workingDirectory;                    // empty: the harness's own
  std::map<std::string, std::string> environment;  // set on top of the harness's own
  std::vector<std::string> removedEnvironment;
  int extraDescriptor = -1;  // passed on as descriptor 3 when >= 0 (Xvfb's -displayfd)
  std::string outputFile;    // when set, stdout and stderr go there instead of the harness's
};

// The outcome of a finished process, as waitpid reports it.
struct ExitStatus {
  bool exited = false;  // false: ended by a signal
  int code = 0;         // exit code, or the signal number
  std::string describe() const;
};

class ChildProcess {
 public:
  // Starts the program; the child is killed if the harness dies first.
  explicit ChildProcess(const LaunchOptions& options);
  ~ChildProcess();  // still running: SIGKILL, then reaped
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Whether `other` is this process or was started by it, or by one it started.
  bool isSelfOrDescendant(pid_t other) const;
  bool isRunning();
  // Waits up to timeout for the process to end; nothing when it is still running.
  std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout);
  void sendSignal(int signal);
  // SIGTERM, a short grace, then SIGKILL; reaps the process.
  void stop();
  // User plus system CPU time used so far, in clock ticks (from /proc/<pid>/stat).
  long cpuTicks() const;

 private:
  void reapIfEnded(int waitFlags);

  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
};

}  // namespace e2e
