// Finding the game's window and acting on it through the window manager.
#include "running_game.h"

#include <signal.h>

#include <cstdio>
#include <thread>

#include "expected_screens.h"
#include "present_log.h"

namespace e2e {

namespace {

// Each game of a session logs its presents into a file of its own.
std::string newPresentLog(XSession& session, const GameLaunch& launch) {
  static int games = 0;
  if (launch.has(Limit::kNoPresentShim)) {
    return "";
  }
  return session.scratchDirectory() + "/presents-" + std::to_string(++games) + ".log";
}

LaunchOptions gameLaunchOptions(XSession& session, const GameLaunch& launch,
                                const std::string& workingDirectory,
                                const std::string& presentLog) {
  LaunchOptions options;
  options.arguments = launch.command;
  options.workingDirectory = workingDirectory;
  // The test game keeps its single-copy lock in this session's own directory, so that copies
  // elsewhere on the machine (another test, a player) neither refuse ours nor are refused. A
  // packaged game has no such setting: it locks where a player's copy does.
  options.environment = {{"DISPLAY", session.displayName()},
                         {"XDG_RUNTIME_DIR", session.runtimeDirectory()},
                         {"QUILLMOOR_TEST_LOCK_DIR", session.runtimeDirectory()}};
  if (!presentLog.empty()) {
    options.environment["LD_PRELOAD"] = preloadWithPresentShim(QUILLMOOR_PRESENT_SHIM);
    options.environment["PRESENT_SHIM_LOG"] = presentLog;
  }
  options.removedEnvironment = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  return options;
}

// Polls condition every `interval` until it holds or the time is up.
template <typename Condition>
bool waitFor(std::chrono::milliseconds timeout, std::chrono::milliseconds interval,
             Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(interval);
  }
  return true;
}

template <typename Condition>
bool waitFor(std::chrono::milliseconds timeout, Condition condition) {
  return waitFor(timeout, 5ms, condition);
}

}  // namespace

RunningGame::RunningGame(XSession& session, const GameLaunch& launch,
                         const std::string& workingDirectory)
    : session_(session),
      presentLog_(newPresentLog(session, launch)),
      drawingsBefore_(presentLog_.empty() && session.client().watchDrawing()
                          ? session.client().drawingsSoFar()
                          : DrawingMark{}),
      process_(gameLaunchOptions(session, launch, workingDirectory, presentLog_)) {}

std::optional<Window> RunningGame::waitForWindow(std::chrono::milliseconds timeout) {
  XClient& client = session_.client();
  auto findOurs = [&]() -> Window {
    for (Window candidate : client.clientWindows()) {
      const std::optional<pid_t> owner = client.windowPid(candidate);
      // A launcher may start the game as a process of its own.
      if (owner && process_.isSelfOrDescendant(*owner) &&
          client.windowTitle(candidate) == "Quillmoor" && client.isViewable(candidate)) {
        return candidate;
      }
    }
    return 0;
  };
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline && process_.isRunning()) {
    if (const Window found = findOurs(); found != 0) {
      window_ = found;
      return found;
    }
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

bool RunningGame::waitUntilReady(std::chrono::milliseconds timeout) {
  XClient& client = session_.client();
  client.activate(window_);
  if (!waitFor(timeout, [&] { return client.focusedWindow() == window_; })) {
    return false;
  }
  return ping(timeout);
}

std::string RunningGame::describeWindows() {
  std::string text = process_.isRunning()
                         ? "the game is running"
                         : "the game ended: " + process_.waitForExit(0ms)->describe();
  XClient& client = session_.client();
  text += "; managed windows:";
  for (Window candidate : client.clientWindows()) {
    const std::optional<pid_t> pid = client.windowPid(candidate);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", candidate);
    text += std::string(" [") + id + " \"" + client.windowTitle(candidate) + "\" pid " +
            (pid ? std::to_string(*pid) : "?") +
            (client.isViewable(candidate) ? " viewable]" : " not viewable]");
  }
  return text;
}

std::size_t RunningGame::framesPresented() {
  if (presentLog_.empty()) {
    if (window_ != 0) {
      return session_.client().drawnFramesSince(drawingsBefore_,
                                                session_.client().placeOnScreen(window_));
    }
    // Before its window is known, a frame is told by its size from what the window manager
    // draws: a title bar or border is smaller, a new window's frame filled with its
    // background larger.
    constexpr DrawingSizes kFrameSizes{static_cast<long>(kScreenWidth) * kScreenHeight / 4,
                                       kScreenWidth, kScreenHeight};
    return session_.client().drawnFramesSince(drawingsBefore_, std::nullopt, kFrameSizes);
  }
  return readPresentLog(presentLog_).presentTimes.size();
}

std::size_t RunningGame::repaintsPresented() {
  return readPresentLog(presentLog_).repaintTimes.size();
}

std::size_t RunningGame::stepOneFrame(std::chrono::milliseconds timeout) {
  const std::size_t before = framesPresented();
  process_.sendSignal(SIGCONT);
  // Polled often: after a present the game sleeps most of a frame before its next one.
  waitFor(timeout, 1ms, [&] { return framesPresented() != before || !process_.isRunning(); });
  process_.sendSignal(SIGSTOP);
  return framesPresented() - before;
}

bool RunningGame::waitForTurns(int turns, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (int turn = 0; turn < turns; ++turn) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= 0ms || !ping(left)) {
      return false;
    }
  }
  return true;
}

bool RunningGame::framesHaveRun(int frames, std::chrono::milliseconds timeout) {
  return waitForTurns(2 * frames + 1, timeout) || !process_.isRunning();
}

bool RunningGame::frameHasSeenKeys(std::chrono::milliseconds timeout) {
  return framesHaveRun(1, timeout);
}

bool RunningGame::pressKey(const char* keyName) {
  keyDown(keyName);
  return frameHasSeenKeys();
}

bool RunningGame::releaseKey(const char* keyName) {
  keyUp(keyName);
  return frameHasSeenKeys();
}

bool RunningGame::tapKey(const char* keyName) {
  const bool pressed = pressKey(keyName);
  return releaseKey(keyName) && pressed;
}

bool RunningGame::ping(std::chrono::milliseconds timeout) {
  return session_.client().ping(window_, timeout);
}

std::optional<Frame> RunningGame::screenshot(std::optional<Region> part) {
  return session_.client().screenshot(window_, part);
}

bool RunningGame::minimise(std::chrono::milliseconds timeout) {
  XClient& client = session_.client();
  client.minimise(window_);
  return waitFor(timeout, [&] { return client.isIconic(window_) && !client.isViewable(window_); });
}

bool RunningGame::restore(std::chrono::milliseconds timeout) {
  askToRestore();
  XClient& client = session_.client();
  return waitFor(timeout,
                 [&] { return client.isViewable(window_) && client.focusedWindow() == window_; });
}

bool RunningGame::loseFocus(std::chrono::milliseconds timeout) {
  XClient& client = session_.client();
  const Window decoy = client.decoyWindow();
  if (!waitFor(timeout, [&] { return client.isViewable(decoy); })) {
    return false;
  }
  client.activate(decoy);
  return waitFor(timeout, [&] { return client.focusedWindow() == decoy; });
}

}  // namespace e2e
