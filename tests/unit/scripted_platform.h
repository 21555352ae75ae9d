// A stand-in for the platform layer that plays back a script of key presses frame by frame
// and records every call the game makes, so tests can run the real frame loop.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace scripted {

enum class Op {
  kSetWindowTitle,
  kSetWindowed,
  kSetScreenMode,
  kSetLogging,
  kStart,
  kStop,
  kDrawToBackBuffer,
  kPumpEvents,
  kWaitWhileInactive,
  kIsKeyDown,
  kReadKeyboard,
  kClearScreen,
  kPresentFrame,
  kLoadImage,
  kDrawImage,
};

struct Script {
  // Entry f lists the keys down in frame f, as names separated by spaces:
  // "Return", "Escape", "Up", "Down", "Left", "Right", or a number for any other code.
  std::vector<std::string> keysDown;
  int startResult = 0;
  // Frames that run before the window reports closed; -1: as many as keysDown has.
  int framesBeforeClose = -1;
  // Frames whose pumpEvents first waits out a stretch with the window inactive (minimised
  // or out of focus), as the real layer sleeps then; the keys may change meanwhile.
  std::vector<int> inactiveBefore;
  // File names (e.g. "move_area.png") whose load fails.
  std::vector<std::string> failingImages;
  // For runs too long to spell out: the key codes down in each frame, asked once per frame
  // in frame order. When set, keysDown is not read and framesBeforeClose must be given.
  std::function<std::vector<int>(int frame)> keyStream;
  // Called as each frame is presented, while its calls are still recorded; the recording is
  // emptied afterwards, so a run of any length holds only the frame at hand.
  std::function<void(int frame)> onFramePresented;
};

struct Call {
  Op op;
  int frame;  // frames start at the first pumpEvents; -1 before it
  std::vector<int> args;
  std::string text;  // title, image path, or the file name an image draw refers to
};

// A draw, with the handle resolved to the file name it was loaded from ("" if none).
struct Draw {
  std::string image;
  int x;
  int y;
  int flag;
  bool operator==(const Draw& other) const {
    return image == other.image && x == other.x && y == other.y && flag == other.flag;
  }
};

// Starts a fresh recording that plays back `script`.
void play(Script script);
const std::vector<Call>& calls();
std::vector<Draw> drawsInFrame(int frame);
int framesRun();  // frames that got as far as presenting (and are still recorded)
int keyCode(const std::string& name);

std::ostream& operator<<(std::ostream& out, const Draw& draw);

}  // namespace scripted
