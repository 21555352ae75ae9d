// Desktop host (Linux, Windows); plain C++, no SDL.
// Holds frames to the display's rate when presenting does not wait for the vertical blank.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Frame n is due at origin + n periods of a high-resolution clock; computing each deadline
// from n keeps rounding from piling up into drift. A frame finished early sleeps until its
// deadline itself, asked of the clock as that moment and not as a length of time, so a late
// wake-up never carries over into the next frame. Where the clock's sleep wakes too late to
// trust (it says so with a spin margin), the sleep ends that margin early and the rest is
// spun. A frame that ends up more than half a millisecond past its deadline (slow work, a
// busy machine) starts a new schedule from where it is: the next frame gets a whole period,
// never a shortened one to catch up, so the game never runs fast. There is no display
// refresh to stay in step with here (the pacer is only used where presenting does not wait
// for one), so nothing is lost.
class FramePacer {
 public:
  using Ticks = std::uint64_t;

  struct Clock {
    std::function<Ticks()> now;
    // Returns once now() has reached the deadline, late by what the system's timer allows;
    // early only where the timer itself failed, and the pacer then spins what is left.
    std::function<void(Ticks deadline)> sleepUntil;
    Ticks ticksPerSecond;
    // How long before a deadline the sleep ends and the pacer spins instead: none where the
    // clock's wake-ups come on time.
    Ticks spinMargin = 0;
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
  Ticks lateTolerance_;
  Ticks origin_ = 0;
  std::uint64_t frameNumber_ = 0;
};

}  // namespace platform
