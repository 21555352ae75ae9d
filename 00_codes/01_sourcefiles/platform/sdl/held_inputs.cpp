// The table of held codes: a short list of who holds what, since only a few things are held
// at once.
#include "platform/sdl/held_inputs.h"

#include <algorithm>

namespace platform {
namespace {

// More than a player holds at once (keys, pad buttons and fingers together), so that holding
// never allocates during play.
constexpr std::size_t kUsualHolds = 32;

bool isCode(int code) {
  // 0 is no key: the code of every key the game does not know.
  return code > 0 && code < kKeyCodeCount;
}

bool sameSource(InputSource a, InputSource b) {
  return a.device == b.device && a.part == b.part;
}

}  // namespace

HeldInputs::HeldInputs() {
  holds_.reserve(kUsualHolds);
}

int HeldInputs::newDevice() {
  return devicesGiven_++;
}

void HeldInputs::press(InputSource source, int code, bool isRepeat) {
  if (isRepeat) {
    return;
  }
  if (!isCode(code)) {
    release(source);
    return;
  }
  const auto hold = holdOf(source);
  if (hold != holds_.end()) {
    hold->code = code;
  } else {
    holds_.push_back(Hold{source, code});
  }
}

void HeldInputs::release(InputSource source) {
  const auto hold = holdOf(source);
  if (hold != holds_.end()) {
    holds_.erase(hold);
  }
}

void HeldInputs::releaseDevice(int device) {
  holds_.erase(std::remove_if(holds_.begin(), holds_.end(),
                              [device](const Hold& hold) { return hold.source.device == device; }),
               holds_.end());
}

bool HeldInputs::holds(InputSource source) const {
  return std::any_of(holds_.begin(), holds_.end(),
                     [source](const Hold& hold) { return sameSource(hold.source, source); });
}

bool HeldInputs::isDown(int code) const {
  return std::any_of(holds_.begin(), holds_.end(),
                     [code](const Hold& hold) { return hold.code == code; });
}

void HeldInputs::fill(KeySnapshot& snapshot) const {
  snapshot.fill(0);
  for (const Hold& hold : holds_) {
    snapshot[hold.code] = 1;
  }
}

std::vector<HeldInputs::Hold>::iterator HeldInputs::holdOf(InputSource source) {
  return std::find_if(holds_.begin(), holds_.end(),
                      [source](const Hold& hold) { return sameSource(hold.source, source); });
}

}  // namespace platform
