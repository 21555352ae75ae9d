// Desktop host (Linux, Windows); plain C++, no SDL.
// Holds frames to the display's rate when presenting does not wait for the vertical blank.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Frame n is due at origin + n periods of a high-resolution clock; computing each deadline
// from n keeps rounding from piling up into drift. A frame finished early sleeps until
// shortly before its deadline and spins the rest, because sleeping wakes up late by a
// fraction of a millisecond; the spin is short, so it costs little. A frame that ends up
// more than that half millisecond past its deadline (slow work, a busy machine) starts a new
// schedule from where it is: the next frame gets a whole period, never a shortened one to
// catch up, so the game never runs fast. There is no display refresh to stay in step with
// here (the pacer is only used where presenting does not wait for one), so nothing is lost.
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
  // Holds a new rate from the next frame on (the window moved to another display), one
  // period of it after the frame just finished.
  void changeRate(int framesPerSecond);
  // Returns at the current frame's deadline, or at once when that has already passed.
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
