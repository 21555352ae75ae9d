// Finding the game's window and acting on it through the window manager.
#include "running_game.h"

#include <cstdio>
#include <thread>

#include "present_log.h"

namespace e2e {

namespace {

// Each game of a session logs its presents into a file of its own.
std::string newPresentLog(XSession& session) {
  static int games = 0;
  return session.scratchDirectory() + "/presents-" + std::to_string(++games) + ".log";
}

LaunchOptions gameLaunch(XSession& session, const std::string& binary,
                         const std::string& workingDirectory, const std::string& presentLog) {
  LaunchOptions options;
  options.arguments = {binary};
  options.workingDirectory = workingDirectory;
  options.environment = {{"DISPLAY", session.displayName()},
                         {"XDG_RUNTIME_DIR", session.runtimeDirectory()},
                         {"QUILLMOOR_TEST_LOCK_DIR", session.runtimeDirectory()},
                         {"LD_PRELOAD", preloadWithPresentShim(QUILLMOOR_PRESENT_SHIM)},
                         {"PRESENT_SHIM_LOG", presentLog}};
  options.removedEnvironment = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  return options;
}

// Polls condition every few milliseconds until it holds or the time is up.
template <typename Condition>
bool waitFor(std::chrono::milliseconds timeout, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

}  // namespace

RunningGame::RunningGame(XSession& session, const std::string& binary,
                         const std::string& workingDirectory)
    : session_(session),
      presentLog_(newPresentLog(session)),
      process_(gameLaunch(session, binary, workingDirectory, presentLog_)) {}

std::optional<Window> RunningGame::waitForWindow(std::chrono::milliseconds timeout) {
  XClient& client = session_.client();
  auto findOurs = [&]() -> Window {
    for (Window candidate : client.clientWindows()) {
      if (client.windowPid(candidate) == process_.pid() &&
          client.windowTitle(candidate) == "Quillmoor" && client.isViewable(candidate)) {
        return candidate;
      }
    }
    return 0;
  };
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline && process_.isRunning()) {
    const Window found = findOurs();
    if (found != 0) {
      std::this_thread::sleep_for(200ms);
      if (findOurs() == found) {
        window_ = found;
        return found;
      }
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
  return readPresentLog(presentLog_).presentTimes.size();
}

std::size_t RunningGame::repaintsPresented() {
  return readPresentLog(presentLog_).repaintTimes.size();
}

bool RunningGame::waitForFrames(std::size_t since, std::size_t frames,
                                std::chrono::milliseconds timeout) {
  return waitFor(timeout,
                 [&] { return framesPresented() >= since + frames || !process_.isRunning(); }) &&
         process_.isRunning();
}

bool RunningGame::frameHasSeenKeys(std::chrono::milliseconds timeout) {
  if (!ping(timeout)) {
    return !process_.isRunning();
  }
  return waitForFrames(framesPresented(), 2, timeout) || !process_.isRunning();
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
  XClient& client = session_.client();
  client.activate(window_);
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
