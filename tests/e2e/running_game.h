// One copy of the game started under a test's X session, and what a player does with it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "child_process.h"
#include "x_session.h"

namespace e2e {

using namespace std::chrono_literals;

// Generous, because the machine may be loaded; every wait ends as soon as its condition holds.
inline constexpr auto kWindowTimeout = 30s;
inline constexpr auto kFrameTimeout = 15s;
inline constexpr auto kExitTimeout = 15s;

class RunningGame {
 public:
  // Starts the game binary in workingDirectory on the session's display.
  RunningGame(XSession& session, const std::string& binary, const std::string& workingDirectory);

  ChildProcess& process() { return process_; }
  Window window() const { return window_; }

  // Waits for a viewable window of this process titled "Quillmoor" that is still there a
  // moment later (the first window may be replaced when the renderer is made). Nothing when
  // none shows up in time or the process ends first.
  std::optional<Window> waitForWindow(std::chrono::milliseconds timeout = kWindowTimeout);
  // Gives the window the keyboard focus and waits until the game has handled that: it has
  // answered a ping sent after the focus arrived, so the frame loop is pumping events.
  bool waitUntilReady(std::chrono::milliseconds timeout = kWindowTimeout);
  // What the process and the display look like, for a failure message.
  std::string describeWindows();

  bool ping(std::chrono::milliseconds timeout = 5s);
  std::optional<Frame> screenshot(std::optional<Region> part = std::nullopt);
  // A press as a person makes it: down for a few frames, then up. (The game reads the keys
  // once a frame, so a press and release inside one frame would rightly go unseen.)
  void tapKey(const char* keyName);
  void keyDown(const char* keyName) { session_.client().keyDown(keyName); }
  void keyUp(const char* keyName) { session_.client().keyUp(keyName); }
  void requestClose() { session_.client().requestClose(window_); }
  // Minimise or restore through the window manager, waiting until the window manager has
  // done it (not for the game to notice).
  bool minimise(std::chrono::milliseconds timeout = kWindowTimeout);
  bool restore(std::chrono::milliseconds timeout = kWindowTimeout);
  // Gives the keyboard focus to another window, leaving the game's in view; false when
  // that did not happen in time.
  bool loseFocus(std::chrono::milliseconds timeout = kWindowTimeout);

 private:
  XSession& session_;
  ChildProcess process_;
  Window window_ = 0;
};

}  // namespace e2e
