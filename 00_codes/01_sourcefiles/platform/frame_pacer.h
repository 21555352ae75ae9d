// Holds frames to the display's rate when presenting does not wait for the vertical blank.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Frames are due on a fixed grid, origin + n periods of a high-resolution clock, as refreshes
// of a display are; computing each deadline from n keeps rounding from piling up into drift.
// A frame finished early sleeps until shortly before its deadline and spins the rest, because
// sleeping wakes up late by a fraction of a millisecond; the spin is short, so it costs
// little. A frame finished late waits for the next point of the grid, as it would miss a
// vertical blank and wait for the next one: frames never come closer than one period, so
// the game never runs fast to catch up.
class FramePacer {
 public:
  using Ticks = std::uint64_t;

  struct Clock {
    std::function<Ticks()> now;
    std::function<void(Ticks)> sleepFor;  // may wake late; never early by much
    Ticks ticksPerSecond;
  };

  FramePacer(Clock clock, int framesPerSecond);

  // The next frame is due one period from now.
  void restart();
  // Returns at the first point of the grid after the previous frame's, and not before now.
  void waitForNextFrame();

 private:
  Ticks deadlineOf(std::uint64_t frameNumber) const;

  Clock clock_;
  int framesPerSecond_;
  Ticks spinMargin_;
  Ticks origin_ = 0;
  std::uint64_t frameNumber_ = 0;
};

}  // namespace platform
