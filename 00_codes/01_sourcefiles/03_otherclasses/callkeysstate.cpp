// The key state: one snapshot of the keyboard per frame turned into hold counters.
#include "03_otherclasses/callkeysstate.h"

#include <cassert>
#include <limits>

namespace {
bool isFirstConstruction = true;
}

CAllKeysState::CAllKeysState() {
  // One key state serves the whole game; a second one would be a programming error.
  if (isFirstConstruction) {
    isFirstConstruction = false;
  } else {
    assert(false);
  }
}

void CAllKeysState::update() {
  platform::readKeyboard(snapshot_);
  for (int code = 0; code < platform::kKeyCodeCount; ++code) {
    std::int32_t& count = holdCounts_[code];
    if (snapshot_[code] == 0) {
      count = 0;
    } else if (count < std::numeric_limits<std::int32_t>::max()) {
      // Saturate: a key held for over a year of frames must not wrap round to "pushed".
      ++count;
    }
  }
}

bool CAllKeysState::isPushed(int keyCode) const {
  if (keyCode < 0 || keyCode >= platform::kKeyCodeCount) {
    return false;
  }
  return holdCounts_[keyCode] == 1;
}
