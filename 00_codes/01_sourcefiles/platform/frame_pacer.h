// Holds frames to the display's rate when presenting does not wait for the vertical blank.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Frame n is due at origin + n periods, counted on a high-resolution clock, so rounding never
// piles up into drift. A frame finished early sleeps until shortly before its deadline and
// spins the rest, because sleeping wakes up late by a fraction of a millisecond; the spin is
// short, so it costs little. A frame finished late is not waited for; when a whole period is
// lost (a stall, a slow disk) the schedule starts afresh instead of rushing frames to catch
// up, so the game never runs fast.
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
  // Returns at the current frame's deadline, or at once when it has already passed.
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
