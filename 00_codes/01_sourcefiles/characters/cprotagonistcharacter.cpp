// The protagonist's input, glide and drawing, one frame at a time.
#include "characters/cprotagonistcharacter.h"

#include <array>

#include "00_managementclasses/cimagemanager.h"
#include "03_otherclasses/callkeysstate.h"
#include "03_otherclasses/keycodes.h"
#include "layoutconstants.h"

namespace {
// Pixels moved in each frame of a glide: a quick start that eases into the tile.
constexpr std::array<std::int32_t, 6> kGlide = {50, 5, 3, 1, 1, 0};
constexpr std::int32_t glideDistance() {
  std::int32_t total = 0;
  for (std::int32_t step : kGlide) {
    // std::accumulate is not constexpr before C++20.
    // cppcheck-suppress useStlAlgorithm
    total += step;
  }
  return total;
}
static_assert(glideDistance() == kTileSize, "a glide must cover exactly one tile");
constexpr int kGlideFrames = static_cast<int>(kGlide.size());

// In order of precedence when several arrows go down in one frame; indexed by Direction.
constexpr std::array<int, 4> kArrowKeys = {keycode::kUp, keycode::kDown, keycode::kLeft,
                                           keycode::kRight};

// Where the protagonist starts: the left cell of the grid's top opening.
constexpr std::int32_t kStartX = 3 * kTileSize;
constexpr std::int32_t kStartY = (kGridRows - 1) * kTileSize;

CProtagonistCharacter::Direction firstPushedArrow(const CAllKeysState& keys) {
  for (int direction = 0; direction < static_cast<int>(kArrowKeys.size()); ++direction) {
    if (keys.isPushed(kArrowKeys[direction])) {
      return static_cast<CProtagonistCharacter::Direction>(direction);
    }
  }
  return CProtagonistCharacter::kIdle;
}
}  // namespace

CProtagonistCharacter::CProtagonistCharacter() {
  setX(kStartX);
  setY(kStartY);
}

void CProtagonistCharacter::update(const CImageManager& images, const CAllKeysState& keys) {
  readInput(keys);
  move();
  draw(images, kImageProtagonistFront);
}

void CProtagonistCharacter::readInput(const CAllKeysState& keys) {
  if (direction_ != kIdle) {
    // Mid-glide a press is remembered for later; a newer press replaces an older one.
    const Direction pushed = firstPushedArrow(keys);
    if (pushed != kIdle) {
      queuedDirection_ = pushed;
    }
    return;
  }
  if (queuedDirection_ != kIdle) {
    // The remembered move starts now, and this frame's keys are not looked at.
    direction_ = queuedDirection_;
    queuedDirection_ = kIdle;
    return;
  }
  direction_ = firstPushedArrow(keys);
}

void CProtagonistCharacter::move() {
  if (direction_ == kIdle) {
    return;
  }
  ++step_;
  if (step_ == kGlideFrames) {
    // The frame after the last step ends the glide without moving.
    direction_ = kIdle;
    step_ = -1;
    return;
  }
  const std::int32_t distance = kGlide[step_];
  switch (direction_) {
    case kUp:
      setY(getY() + distance);
      break;
    case kDown:
      setY(getY() - distance);
      break;
    case kLeft:
      setX(getX() - distance);
      break;
    case kRight:
      setX(getX() + distance);
      break;
    case kIdle:
      break;
  }
}
