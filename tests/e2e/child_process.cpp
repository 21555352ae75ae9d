// Starting and reaping the programs under test with fork/exec and waitpid.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

std::string ExitStatus::describe() const {
  return exited ? "exit code " + std::to_string(code) : "killed by signal " + std::to_string(code);
}

namespace {

// A program named without a slash is looked up on the harness's PATH, as a shell would.
std::string programPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (program.find('/') != std::string::npos || path == nullptr) {
    return program;
  }
  std::istringstream directories(path);
  for (std::string directory; std::getline(directories, directory, ':');) {
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return program;
}

}  // namespace

ChildProcess::ChildProcess(const LaunchOptions& options) {
  if (options.arguments.empty()) {
    throw std::invalid_argument("ChildProcess: no program given");
  }
  // Everything the child needs is prepared before fork: only async-signal-safe calls after.
  const std::string program = programPath(options.arguments.front());
  std::vector<char*> argv;
  for (const std::string& argument : options.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<std::string> environmentText;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool removed = options.environment.count(name) > 0;
    for (const std::string& gone : options.removedEnvironment) {
      removed = removed || name == gone;
    }
    if (!removed) {
      environmentText.push_back(text);
    }
  }
  for (const auto& [name, value] : options.environment) {
    environmentText.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& text : environmentText) {
    envp.push_back(text.data());
  }
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  const int output =
      options.outputFile.empty()
          ? -1
          : open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

  pid_ = fork();
  if (pid_ > 0 && output >= 0) {
    close(output);
  }
  if (pid_ < 0) {
    throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
  }
  if (pid_ == 0) {
    // A crashed harness must not leave X servers or games behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
      _exit(127);
    }
    setpgid(0, 0);  // keeps terminal signals aimed at the test runner away from the child
    if (options.extraDescriptor >= 0) {
      dup2(options.extraDescriptor, 3);
    }
    if (output >= 0) {
      dup2(output, STDOUT_FILENO);
      dup2(output, STDERR_FILENO);
    }
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
      _exit(126);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (!status_) {
    kill(pid_, SIGKILL);
    reapIfEnded(0);
  }
}

void ChildProcess::reapIfEnded(int waitFlags) {
  if (status_) {
    return;
  }
  int raw = 0;
  pid_t result;
  do {
    result = waitpid(pid_, &raw, waitFlags);
  } while (result < 0 && errno == EINTR);
  if (result == pid_) {
    if (WIFEXITED(raw)) {
      status_ = ExitStatus{true, WEXITSTATUS(raw)};
    } else if (WIFSIGNALED(raw)) {
      status_ = ExitStatus{false, WTERMSIG(raw)};
    }
  }
}

bool ChildProcess::isRunning() {
  reapIfEnded(WNOHANG);
  return !status_;
}

std::optional<ExitStatus> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (isRunning() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

void ChildProcess::sendSignal(int signal) {
  if (!status_) {
    kill(pid_, signal);
  }
}

void ChildProcess::stop() {
  sendSignal(SIGTERM);
  if (!waitForExit(std::chrono::seconds(2))) {
    sendSignal(SIGKILL);
    reapIfEnded(0);
  }
}

namespace {

// Fields 3 to 15 of /proc/<pid>/stat (state to stime); empty when the process is gone.
std::vector<std::string> statFields(pid_t pid) {
  std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  // The command name may hold spaces and parentheses: fields are counted after the last ')'.
  const std::size_t nameEnd = text.rfind(')');
  std::vector<std::string> fields;
  if (nameEnd == std::string::npos) {
    return fields;
  }
  std::istringstream stream(text.substr(nameEnd + 2));
  std::string field;
  for (int index = 3; index <= 15 && stream >> field; ++index) {
    fields.push_back(field);
  }
  return fields;
}

constexpr std::size_t kParentField = 4 - 3;
constexpr std::size_t kUserTicksField = 14 - 3;
constexpr std::size_t kSystemTicksField = 15 - 3;

}  // namespace

bool ChildProcess::isSelfOrDescendant(pid_t other) const {
  for (pid_t current = other; current > 1;) {
    if (current == pid_) {
      return true;
    }
    const std::vector<std::string> fields = statFields(current);
    if (fields.size() <= kParentField) {
      return false;
    }
    current = static_cast<pid_t>(std::stol(fields[kParentField]));
  }
  return false;
}

long ChildProcess::cpuTicks() const {
  const std::vector<std::string> fields = statFields(pid_);
  if (fields.size() <= kSystemTicksField) {
    return -1;
  }
  return std::stol(fields[kUserTicksField]) + std::stol(fields[kSystemTicksField]);
}

}  // namespace e2e
