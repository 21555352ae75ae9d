// Windows host; Win32 calls, no SDL.
// Frames are paced on the performance counter and sleep on a high-resolution waitable timer,
// which wakes within a fraction of a millisecond (Windows 10 from version 1803 on). Where the
// system has none, a plain waitable timer wakes on the system's timer tick instead (1 ms while
// SDL runs, since SDL asks for that resolution at start), and the pacer spins the last part.
#include <windows.h>

#include <memory>

#include "platform/host/desktop/frame_clock.h"

// Windows 10's high-resolution timer flag, newer than the headers of some tool chains.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform {
namespace {

using Ticks = FramePacer::Ticks;

// A plain timer's wake-up may come a whole tick and the scheduler's turn late.
constexpr Ticks kPlainTimerSpinMicroseconds = 2'000;
constexpr LONGLONG kTimerUnitsPerSecond = 10'000'000;  // due times count 100 ns units

Ticks counterNow() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<Ticks>(now.QuadPart);
}

Ticks counterFrequency() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return static_cast<Ticks>(frequency.QuadPart);
}

// Waits on the timer for what is left until the deadline, again if it woke a little early
// (due times are in 100 ns units; the counter may be finer). A waitable timer's absolute due
// times follow the wall clock, which the user or the network may move, so each wait is
// relative, counted from the deadline on the counter.
void sleepOnTimer(HANDLE timer, Ticks frequency, Ticks deadline) {
  for (Ticks now = counterNow(); now < deadline; now = counterNow()) {
    const LONGLONG remaining = static_cast<LONGLONG>(deadline - now);
    const LONGLONG units =
        (remaining * kTimerUnitsPerSecond + static_cast<LONGLONG>(frequency) - 1) /
        static_cast<LONGLONG>(frequency);
    LARGE_INTEGER due{};
    due.QuadPart = -units;
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) == 0 ||
        WaitForSingleObject(timer, INFINITE) != WAIT_OBJECT_0) {
      return;  // the pacer spins to the deadline rather than wait on a broken timer
    }
  }
}

}  // namespace

FramePacer::Clock frameClock() {
  const Ticks frequency = counterFrequency();
  bool highResolution = true;
  HANDLE handle = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                         TIMER_ALL_ACCESS);
  if (handle == nullptr) {
    highResolution = false;
    handle = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }
  if (handle == nullptr) {
    // No timer at all: the pacer spins every frame whole, as it must to keep the rate.
    return {counterNow, [](Ticks) {}, frequency, frequency};
  }
  const std::shared_ptr<void> timer(handle, CloseHandle);
  const Ticks spinMargin = highResolution ? 0 : frequency * kPlainTimerSpinMicroseconds / 1'000'000;
  return {counterNow,
          [timer, frequency](Ticks deadline) { sleepOnTimer(timer.get(), frequency, deadline); },
          frequency, spinMargin};
}

}  // namespace platform
