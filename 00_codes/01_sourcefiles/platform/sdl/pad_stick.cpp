// Every host; plain C++, no SDL.
// The stick's hysteresis: which direction a stick position holds, given the one held before.
#include "platform/sdl/pad_stick.h"

#include <cstdlib>

namespace platform {
namespace {

// How far the stick leans towards `direction`; negative when it leans the other way.
int leanTowards(StickDirection direction, int x, int y) {
  switch (direction) {
    case StickDirection::kUp:
      return -y;
    case StickDirection::kDown:
      return y;
    case StickDirection::kLeft:
      return -x;
    case StickDirection::kRight:
      return x;
    case StickDirection::kNone:
      break;
  }
  return 0;
}

bool isVertical(StickDirection direction) {
  return direction == StickDirection::kUp || direction == StickDirection::kDown;
}

}  // namespace

StickDirection PadStick::update(int x, int y) {
  // The axis the stick leans along most; on an exact diagonal the one already held keeps it,
  // so that a diagonal never flips between two directions.
  const int across = std::abs(x);
  const int along = std::abs(y);
  const bool vertical = along > across || (along == across && isVertical(held_));
  StickDirection leaning = StickDirection::kNone;
  if (vertical) {
    leaning = y < 0 ? StickDirection::kUp : StickDirection::kDown;
  } else {
    leaning = x < 0 ? StickDirection::kLeft : StickDirection::kRight;
  }
  if (leanTowards(leaning, x, y) >= kPressMark) {
    held_ = leaning;
  } else if (leanTowards(held_, x, y) < kReleaseMark) {
    held_ = StickDirection::kNone;
  }
  return held_;
}

}  // namespace platform
