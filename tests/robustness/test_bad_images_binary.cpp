// The built game itself, started headless from a directory whose 01_Images is broken: it
// keeps running its frame loop, ends cleanly (exit code 0) when asked to quit, and its memory
// stays bounded.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "image_faults.h"
#include "present_log.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using imagefaults::Fault;
using imagefaults::kMemoryBoundKiB;
// Dozens of turns of the frame loop: it goes on, whatever the images did to it.
constexpr std::size_t kFramesToWatch = 30;
// Frames come slowly under a sanitizer on a loaded machine, but they come.
constexpr auto kFramesTimeout = 30s;
// Start-up under a sanitizer on a loaded machine can be slow.
constexpr auto kStartTimeout = 60s;
constexpr auto kExitTimeout = 30s;

// SDL installs its handler for SIGTERM when it starts; from then on the signal becomes a
// quit request that the frame loop sees at its next frame.
bool catchesSigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
      return (caught >> (SIGTERM - 1) & 1) != 0;
    }
  }
  return false;
}

struct Outcome {
  bool started = false;       // the loop took over SIGTERM in time
  bool stillRunning = false;  // once kFramesToWatch more turns came, or kFramesTimeout passed
  // Turns of the frame loop when the loop had started, and when the watch ended.
  std::size_t turnsAtStart = 0;
  std::size_t turnsAfterWatch = 0;
  int status = 0;
  long peakKiB = 0;
  std::string describe() const {
    std::ostringstream text;
    if (WIFEXITED(status)) {
      text << "exit code " << WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      text << "killed by signal " << WTERMSIG(status);
    } else {
      text << "status " << status;
    }
    return text.str();
  }
};

Outcome runGameIn(const fs::path& workingDirectory, const fs::path& runtimeDirectory) {
  Outcome outcome;
  rusage usage{};
  const std::string presentLog = runtimeDirectory / "presents.log";
  const std::string preload = preloadWithPresentShim(QUILLMOOR_PRESENT_SHIM);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(workingDirectory.c_str()) != 0) {
      _exit(120);
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Nobody looks at the window: the test game may play on offscreen where asked to.
    setenv("QUILLMOOR_TEST_WINDOWLESS_VIDEO", "1", 1);
    // A lock of its own, so no other copy of the game on this machine is in the way.
    setenv("XDG_RUNTIME_DIR", runtimeDirectory.c_str(), 1);
    setenv("QUILLMOOR_TEST_LOCK_DIR", runtimeDirectory.c_str(), 1);
    setenv("LD_PRELOAD", preload.c_str(), 1);
    setenv("PRESENT_SHIM_LOG", presentLog.c_str(), 1);
    execl(QUILLMOOR_GAME_BINARY, QUILLMOOR_GAME_BINARY, static_cast<char*>(nullptr));
    _exit(121);
  }
  bool ended = false;
  const auto hasEnded = [&] {
    if (!ended && wait4(child, &outcome.status, WNOHANG, &usage) == child) {
      ended = true;
    }
    return ended;
  };
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!hasEnded() && !catchesSigterm(child) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  outcome.started = !hasEnded() && catchesSigterm(child);
  if (outcome.started) {
    outcome.turnsAtStart = readPresentLog(presentLog).turnTimes.size();
    const auto watchEnds = std::chrono::steady_clock::now() + kFramesTimeout;
    do {
      std::this_thread::sleep_for(10ms);
      outcome.turnsAfterWatch = readPresentLog(presentLog).turnTimes.size();
    } while (!hasEnded() && outcome.turnsAfterWatch < outcome.turnsAtStart + kFramesToWatch &&
             std::chrono::steady_clock::now() < watchEnds);
    outcome.stillRunning = !hasEnded();
  }
  if (!hasEnded()) {
    kill(child, outcome.started ? SIGTERM : SIGKILL);
    const auto exitDeadline = std::chrono::steady_clock::now() + kExitTimeout;
    while (!hasEnded()) {
      if (std::chrono::steady_clock::now() > exitDeadline) {
        kill(child, SIGKILL);
      }
      std::this_thread::sleep_for(10ms);
    }
  }
  outcome.peakKiB = usage.ru_maxrss;
  return outcome;
}

void expectRunsAndQuitsCleanly(const std::string& what, const fs::path& workingDirectory) {
  const fs::path runtime = workingDirectory / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  const Outcome outcome = runGameIn(workingDirectory, runtime);
  ASSERT_TRUE(outcome.started) << what << ": the game never reached its window ("
                               << outcome.describe() << ")";
  EXPECT_TRUE(outcome.stillRunning)
      << what << ": expected it still running after its frames were watched, got "
      << outcome.describe();
  // Running is not enough: a loop stuck after its first present would run on too. Its turns
  // are counted, not its presents: a frame that shows nothing new need not be presented.
  EXPECT_GE(outcome.turnsAfterWatch, outcome.turnsAtStart + kFramesToWatch)
      << what << ": expected " << kFramesToWatch << " more turns of the frame loop within "
      << kFramesTimeout.count() << " s of running, got " << outcome.turnsAtStart
      << " turns at the start and " << outcome.turnsAfterWatch << " after";
  EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
      << what << ": expected exit code 0 after SIGTERM, got " << outcome.describe();
  EXPECT_LT(outcome.peakKiB, kMemoryBoundKiB) << what << ": peak resident memory in KiB";
}

TEST(BadImagesInTheBinary, EachFaultInEveryFileRunsAndQuitsWithZero) {
  for (Fault fault : imagefaults::allFaults()) {
    ScratchDirectory scratch("quillmoor-bad-binary");
    ASSERT_FALSE(scratch.path.empty());
    fs::create_directory(scratch.path / "01_Images");
    for (int index = 0; index < imagefaults::kImageFiles; ++index) {
      imagefaults::writeImage(scratch.path / "01_Images", index, fault);
    }
    expectRunsAndQuitsCleanly(std::string("every file ") + imagefaults::nameOf(fault),
                              scratch.path);
  }
}

TEST(BadImagesInTheBinary, EveryFileBrokenDifferentlyRunsAndQuitsWithZero) {
  ScratchDirectory scratch("quillmoor-bad-binary");
  ASSERT_FALSE(scratch.path.empty());
  fs::create_directory(scratch.path / "01_Images");
  const std::vector<Fault>& all = imagefaults::allFaults();
  std::string what = "mixed faults:";
  for (int index = 0; index < imagefaults::kImageFiles; ++index) {
    imagefaults::writeImage(scratch.path / "01_Images", index, all[index]);
    what += std::string(" ") + imagefaults::nameOf(all[index]) + ",";
  }
  expectRunsAndQuitsCleanly(what, scratch.path);
}

TEST(BadImagesInTheBinary, WithoutTheImagesDirectoryRunsAndQuitsWithZero) {
  ScratchDirectory scratch("quillmoor-bad-binary");
  ASSERT_FALSE(scratch.path.empty());
  expectRunsAndQuitsCleanly("no 01_Images directory", scratch.path);
}

}  // namespace
