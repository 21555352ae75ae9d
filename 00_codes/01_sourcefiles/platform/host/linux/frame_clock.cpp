// Linux host; POSIX and Linux calls, no SDL.
// Frames are paced on CLOCK_MONOTONIC in nanoseconds and sleep to an absolute deadline on it:
// a wake-up that comes late cannot make the next frame's sleep longer, and a signal that
// interrupts the sleep only sends it back to the same deadline.
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

#include "platform/host/desktop/frame_clock.h"

namespace platform {
namespace {

using Ticks = FramePacer::Ticks;

constexpr Ticks kNanosecondsPerSecond = 1'000'000'000;
// The kernel may let a sleeper's timer fire this much after its deadline, to wake it together
// with others; its default for a thread is 50 µs. Frames need their wake-ups on time and
// come only once per refresh, so there is little to gain by gathering them.
constexpr unsigned long kTimerSlackNanoseconds = 10'000;

Ticks monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Ticks>(now.tv_sec) * kNanosecondsPerSecond + static_cast<Ticks>(now.tv_nsec);
}

void sleepUntil(Ticks deadline) {
  const timespec at{static_cast<time_t>(deadline / kNanosecondsPerSecond),
                    static_cast<long>(deadline % kNanosecondsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

}  // namespace

// The clock's wake-ups come a few tens of microseconds late on a loaded core (the frame
// bench measures them), far inside a frame: nothing is spun.
FramePacer::Clock frameClock() {
  // Where the slack cannot be set the default one stands, which is still small beside a frame.
  prctl(PR_SET_TIMERSLACK, kTimerSlackNanoseconds, 0, 0, 0);
  return {monotonicNow, sleepUntil, kNanosecondsPerSecond, 0};
}

}  // namespace platform
