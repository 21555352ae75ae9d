// The player's character: one tile per arrow press, in an eased six-frame glide, with room
// for one direction pressed while a glide is under way.
#pragma once

#include <cstdint>

#include "characters/ccharacterbase.h"

class CAllKeysState;

class CProtagonistCharacter : public CCharacterBase {
 public:
  enum Direction : std::int32_t {
    kUp = 0,
    kDown = 1,
    kLeft = 2,
    kRight = 3,
    kIdle = 4,  // as a queued direction: nothing queued
  };

  CProtagonistCharacter();

  // One frame: read the arrows, move, draw.
  void update(const CImageManager& images, const CAllKeysState& keys);

  Direction getDirection() const { return direction_; }
  Direction getQueuedDirection() const { return queuedDirection_; }

 private:
  void readInput(const CAllKeysState& keys);
  void move();

  Direction direction_ = kIdle;
  // Index of the current glide frame; -1 while idle.
  std::int32_t step_ = -1;
  Direction queuedDirection_ = kIdle;
};
