// Every host; plain C++, no SDL.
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
  unreadPresses_.reserve(kUsualHolds);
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
  if (hold == holds_.end()) {
    holds_.push_back(Hold{source, code, false});
  } else if (hold->code != code) {
    // A source moved straight on to another code gives up the first without having pressed
    // it: a stick pushed onto a diagonal reports one axis and then the other, and what it
    // points at is where it came to.
    *hold = Hold{source, code, false};
  }
}

void HeldInputs::release(InputSource source) {
  const auto hold = holdOf(source);
  if (hold != holds_.end()) {
    letGo(hold);
  }
}

void HeldInputs::releaseDevice(int device) {
  const auto ofDevice = [device](const Hold& hold) { return hold.source.device == device; };
  holds_.erase(std::remove_if(holds_.begin(), holds_.end(), ofDevice), holds_.end());
  unreadPresses_.erase(std::remove_if(unreadPresses_.begin(), unreadPresses_.end(), ofDevice),
                       unreadPresses_.end());
}

bool HeldInputs::holds(InputSource source) const {
  return std::any_of(holds_.begin(), holds_.end(),
                     [source](const Hold& hold) { return sameSource(hold.source, source); });
}

bool HeldInputs::isDown(int code) const {
  const auto hasCode = [code](const Hold& hold) { return hold.code == code; };
  return std::any_of(holds_.begin(), holds_.end(), hasCode) ||
         std::any_of(unreadPresses_.begin(), unreadPresses_.end(), hasCode);
}

void HeldInputs::readForFrame(KeySnapshot& snapshot) {
  snapshot.fill(0);
  for (Hold& hold : holds_) {
    snapshot[hold.code] = 1;
    hold.read = true;
  }
  for (const Hold& unread : unreadPresses_) {
    snapshot[unread.code] = 1;
  }
  unreadPresses_.clear();
}

void HeldInputs::letGo(std::vector<Hold>::iterator hold) {
  if (!hold->read) {
    unreadPresses_.push_back(*hold);
  }
  holds_.erase(hold);
}

std::vector<HeldInputs::Hold>::iterator HeldInputs::holdOf(InputSource source) {
  return std::find_if(holds_.begin(), holds_.end(),
                      [source](const Hold& hold) { return sameSource(hold.source, source); });
}

}  // namespace platform
