// One copy of the game started under a test's X session, and what a player does with it.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "child_process.h"
#include "game_launch.h"
#include "x_session.h"

namespace e2e {

using namespace std::chrono_literals;

// Generous, because the machine may be loaded; every wait ends as soon as its condition holds.
inline constexpr auto kWindowTimeout = 30s;
inline constexpr auto kFrameTimeout = 15s;
inline constexpr auto kExitTimeout = 15s;

class RunningGame {
 public:
  // Starts the game as `launch` says, in workingDirectory, on the session's display. Its
  // frames are counted by the present shim preloaded into it, or, where the shim cannot see
  // them (Limit::kNoPresentShim), from what is drawn on the screen.
  RunningGame(XSession& session, const GameLaunch& launch, const std::string& workingDirectory);

  ChildProcess& process() { return process_; }
  Window window() const { return window_; }

  // Waits for a viewable window of this process titled "Quillmoor". The game keeps its
  // window hidden until its renderer is made (which may make SDL replace the window), so the
  // first one shown is the one it plays in. Nothing when none shows up in time or the
  // process ends first.
  std::optional<Window> waitForWindow(std::chrono::milliseconds timeout = kWindowTimeout);
  // Gives the window the keyboard focus and waits until the game has handled that: it has
  // answered a ping sent after the focus arrived, so the frame loop is pumping events.
  bool waitUntilReady(std::chrono::milliseconds timeout = kWindowTimeout);
  // What the process and the display look like, for a failure message.
  std::string describeWindows();

  bool ping(std::chrono::milliseconds timeout = 5s);
  std::optional<Frame> screenshot(std::optional<Region> part = std::nullopt);

  // Two ways of counting the game's frames, for two kinds of check:
  //
  // Turns of its loop, which need no drawing: the game answers a _NET_WM_PING while it pumps
  // its events, once a frame (or in its event wait while paused). Use these to wait until a
  // frame has read a key, or for a number of frames to run: a frame that shows nothing new
  // may present nothing at all, so presents and drawings are no clock.
  //
  // Waits until the game's loop has answered `turns` pings, each sent once the one before it
  // was answered: so it has handled every event sent before the first, and then pumped its
  // events `turns` times. Two answers may come in one frame (its event drain pumps once more
  // for each event it takes); a third needs the next frame. False when the time is up or the
  // game has ended.
  bool waitForTurns(int turns, std::chrono::milliseconds timeout = kFrameTimeout);
  // Waits until the game has handled every event sent to it so far and then updated and
  // shown `frames` frames, one after another, each of which read the keys: 2 * frames + 1
  // turns (waitForTurns). The first answer comes in the drain of a frame that then reads the
  // keys; as two answers may come in one frame, every second turn after it may still be in
  // the same frame as the one before, and the last, which needs a frame after the `frames`
  // th, comes once that one has presented. (A paused game answers in its event wait, running
  // no frame: it has nothing to update or show.) True as well when the game has ended, as it
  // does on Escape.
  bool framesHaveRun(int frames, std::chrono::milliseconds timeout = kFrameTimeout);
  // A whole frame has read the keys after every event sent so far: framesHaveRun(1).
  bool frameHasSeenKeys(std::chrono::milliseconds timeout = kFrameTimeout);
  //
  // Frames shown, for checks that a frame changing the picture was (or was not) shown: the
  // presents the present shim preloaded into the game counts (a paused window's repaint is
  // no frame), or, seen from outside, the drawings over its window since it started (anywhere
  // on the screen before its window is known). A drawing reported in pieces may count as
  // more than one frame, so these say only whether, not how many.
  std::size_t framesPresented();
  // With the game stopped (SIGSTOP), lets it run until it has presented one frame more, then
  // stops it again, so that the frame can be read at leisure; how many frames it presented
  // meanwhile (more than one when the harness came too late to stop it). Needs the present
  // shim, and a frame that changes the picture: a still frame may present nothing.
  std::size_t stepOneFrame(std::chrono::milliseconds timeout = kFrameTimeout);
  // Repaints so far: the last frame shown again while the game handled an event. Only the
  // present shim tells these apart.
  std::size_t repaintsPresented();
  // A key down or up, waiting until a frame has read it (frameHasSeenKeys). The game reads
  // the keys once a frame: a press let go before a frame has read it still counts for that
  // frame only (test_quick_taps.cpp), and a press right after a release unseen by a frame
  // would read as the key held on, so each step waits for its frame.
  [[nodiscard]] bool pressKey(const char* keyName);
  [[nodiscard]] bool releaseKey(const char* keyName);
  // A press as a person makes it, for a key whose effect cannot be seen: pressKey, then
  // releaseKey. Where the effect can be seen, hold the key until it shows instead.
  [[nodiscard]] bool tapKey(const char* keyName);
  // The key alone, for a test that watches the effect itself.
  void keyDown(const char* keyName) { session_.client().keyDown(keyName); }
  void keyUp(const char* keyName) { session_.client().keyUp(keyName); }
  void requestClose() { session_.client().requestClose(window_); }
  // Minimise or restore through the window manager, waiting until the window manager has
  // done it (not for the game to notice).
  bool minimise(std::chrono::milliseconds timeout = kWindowTimeout);
  bool restore(std::chrono::milliseconds timeout = kWindowTimeout);
  // Asks the window manager to restore the window, without waiting: a stopped Windows build
  // cannot take the window back under Wine (Wine maps and focuses its windows itself), so a
  // stopped game is asked first, let through its frames, and `restore` then sees it done.
  void askToRestore() { session_.client().activate(window_); }
  // Gives the keyboard focus to another window, leaving the game's in view; false when
  // that did not happen in time.
  bool loseFocus(std::chrono::milliseconds timeout = kWindowTimeout);

 private:
  XSession& session_;
  std::string presentLog_;      // written by the present shim in the game; empty without one
  DrawingMark drawingsBefore_;  // the screen's drawings before the game started
  ChildProcess process_;
  Window window_ = 0;
};

}  // namespace e2e
