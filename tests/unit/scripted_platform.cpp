// The scripted platform: a recording of every call, and a key script played back by frame.
#include "scripted_platform.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "03_otherclasses/keycodes.h"
#include "platform/platform.h"

namespace scripted {
namespace {

struct State {
  Script script;
  std::vector<Call> calls;
  std::vector<std::string> loadedPaths;  // handle = index into this
  int frame = -1;
  std::vector<int> keysDown;  // this frame's, read from the script once as the frame begins
};

// Built on first use and shared by both namespaces in this program; it keeps its contents until
// play() replaces them.
State& state() {
  static State instance;
  return instance;
}

// Stamps the call with the current frame, so whatever is recorded before the first pumpEvents
// carries -1.
void record(Op op, std::vector<int> args = {}, std::string text = "") {
  state().calls.push_back({op, state().frame, std::move(args), std::move(text)});
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string fileName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

std::vector<int> scriptedKeysDown(const Script& script, int frame) {
  if (script.keyStream) {
    return script.keyStream(frame);
  }
  std::vector<int> codes;
  // The pump that reports the close runs one frame past the script: with three entries, frame 3
  // lands here and has no keys down.
  if (frame < 0 || frame >= static_cast<int>(script.keysDown.size())) {
    return codes;
  }
  std::istringstream names(script.keysDown[frame]);
  for (std::string name; names >> name;) {
    codes.push_back(keyCode(name));
  }
  return codes;
}

}  // namespace

int keyCode(const std::string& name) {
  if (name == "Escape")
    return keycode::kEscape;
  if (name == "Return")
    return keycode::kReturn;
  if (name == "Up")
    return keycode::kUp;
  if (name == "Down")
    return keycode::kDown;
  if (name == "Left")
    return keycode::kLeft;
  if (name == "Right")
    return keycode::kRight;
  // Base 0 also accepts hex, so "0x1C" gives 28; a word that is neither a known name nor a number
  // makes stoi throw.
  return std::stoi(name, nullptr, 0);
}

void play(Script script) {
  // The count has to be taken before the script is moved into the state below.
  if (script.framesBeforeClose < 0) {
    script.framesBeforeClose = static_cast<int>(script.keysDown.size());
  }
  state() = State{std::move(script), {}, {}, -1, {}};
}

const std::vector<Call>& calls() {
  return state().calls;
}

// A draw's args are x, y, handle and flag; the handle is skipped because the call's text already
// holds the file name.
std::vector<Draw> drawsInFrame(int frame) {
  std::vector<Draw> draws;
  for (const Call& call : state().calls) {
    if (call.op == Op::kDrawImage && call.frame == frame) {
      draws.push_back({call.text, call.args[0], call.args[1], call.args[3]});
    }
  }
  return draws;
}

int framesRun() {
  return static_cast<int>(std::count_if(state().calls.begin(), state().calls.end(),
                                        [](const Call& c) { return c.op == Op::kPresentFrame; }));
}

std::ostream& operator<<(std::ostream& out, const Draw& draw) {
  return out << "{" << (draw.image.empty() ? "<no image>" : draw.image) << " at " << draw.x << ","
             << draw.y << " flag " << draw.flag << "}";
}

}  // namespace scripted

namespace platform {
using scripted::Op;
using scripted::record;
using scripted::state;

void setWindowTitle(const char* title) {
  record(Op::kSetWindowTitle, {}, title);
}
void setWindowed(bool windowed) {
  record(Op::kSetWindowed, {windowed ? 1 : 0});
}
void setScreenMode(int width, int height, int colourDepth, int refreshRate) {
  record(Op::kSetScreenMode, {width, height, colourDepth, refreshRate});
}
void setLogging(bool enabled) {
  record(Op::kSetLogging, {enabled ? 1 : 0});
}

int start() {
  record(Op::kStart);
  return state().script.startResult;
}
void stop() {
  record(Op::kStop);
}
void drawToBackBuffer() {
  record(Op::kDrawToBackBuffer);
}

// The frame advances first, so the wait, the keys and the pump are all recorded under the new
// frame. With framesBeforeClose at 2, frames 0 and 1 return 0 and the third call, frame 2, returns
// -1.
int pumpEvents() {
  ++state().frame;
  const std::vector<int>& inactive = state().script.inactiveBefore;
  if (std::find(inactive.begin(), inactive.end(), state().frame) != inactive.end()) {
    record(Op::kWaitWhileInactive);
  }
  state().keysDown = scripted::scriptedKeysDown(state().script, state().frame);
  record(Op::kPumpEvents);
  return state().frame < state().script.framesBeforeClose ? 0 : -1;
}

bool isKeyDown(int keyCode) {
  record(Op::kIsKeyDown, {keyCode});
  const std::vector<int>& down = state().keysDown;
  return std::find(down.begin(), down.end(), keyCode) != down.end();
}

// Clears last frame's keys before setting this one's. Codes are used directly as indexes, so each
// must lie within the snapshot.
void readKeyboard(KeySnapshot& snapshot) {
  record(Op::kReadKeyboard);
  snapshot.fill(0);
  for (int code : state().keysDown) {
    snapshot[code] = 1;
  }
}

void clearScreen() {
  record(Op::kClearScreen);
}
void presentFrame() {
  record(Op::kPresentFrame);
  // The hook runs after the present is recorded and before the clearing, so drawsInFrame still
  // finds the frame's draws. Only the calls are emptied: loadedPaths stays, and handles remain
  // valid in later frames.
  if (state().script.onFramePresented) {
    state().script.onFramePresented(state().frame);
    state().calls.clear();
  }
}

// Failures are matched by bare file name, while the recording keeps the full path. A failed load
// uses up no handle, and loading one file twice gives two.
int loadImage(const char* path) {
  record(Op::kLoadImage, {}, path);
  const std::vector<std::string>& failing = state().script.failingImages;
  if (std::find(failing.begin(), failing.end(), scripted::fileName(path)) != failing.end()) {
    return -1;
  }
  state().loadedPaths.push_back(scripted::fileName(path));
  return static_cast<int>(state().loadedPaths.size()) - 1;
}

// A draw with an unknown handle, such as the -1 of a failed load, is still recorded, with an empty
// name.
void drawImage(int x, int y, int handle, int transparencyFlag) {
  const std::vector<std::string>& loaded = state().loadedPaths;
  const bool known = handle >= 0 && handle < static_cast<int>(loaded.size());
  record(Op::kDrawImage, {x, y, handle, transparencyFlag}, known ? loaded[handle] : "");
}

}  // namespace platform
