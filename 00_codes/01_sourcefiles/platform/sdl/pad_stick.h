// Every host; plain C++, no SDL.
// A pad's left stick read as the arrow keys: one direction at a time, with hysteresis.
#pragma once

namespace platform {

enum class StickDirection { kNone, kUp, kDown, kLeft, kRight };

// A stick is never quite still and stays wherever a thumb leaves it. A direction goes down
// once the stick leans at least the press mark along its dominant axis, and comes up only
// once it leans less than the lower release mark, so a stick resting near the press mark
// does not chatter into a stream of presses.
class PadStick {
 public:
  // On SDL's axis scale (-32768 to 32767): half the travel to press, under a third to let go.
  static constexpr int kPressMark = 16384;
  static constexpr int kReleaseMark = 10000;

  // Takes the stick's position (x to the right, y downwards) and gives the direction held
  // from now on.
  StickDirection update(int x, int y);
  StickDirection held() const { return held_; }

 private:
  StickDirection held_ = StickDirection::kNone;
};

}  // namespace platform
