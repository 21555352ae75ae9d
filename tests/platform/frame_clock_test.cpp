// The Linux frame clock: CLOCK_MONOTONIC's own nanoseconds, a small timer slack for the
// thread whose frames it paces, nothing spun, and a sleep that lasts to its deadline however
// often signals interrupt it.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>

#include <atomic>
#include <thread>

#include "platform/host/desktop/frame_clock.h"

namespace platform {
namespace {

using Ticks = FramePacer::Ticks;

std::atomic<int> signalsTaken{0};

void takeSignal(int /*signal*/) {
  signalsTaken.fetch_add(1);
}

Ticks monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Ticks>(now.tv_sec) * 1'000'000'000u + static_cast<Ticks>(now.tv_nsec);
}

TEST(FrameClock, ReadsTheMonotonicClockAndSpinsNothing) {
  const FramePacer::Clock clock = frameClock();
  EXPECT_EQ(clock.ticksPerSecond, 1'000'000'000u);
  EXPECT_EQ(clock.spinMargin, 0u) << "its wake-ups come on time: nothing is spun";
  const Ticks before = monotonicNow();
  const Ticks reading = clock.now();
  const Ticks after = monotonicNow();
  EXPECT_GE(reading, before);
  EXPECT_LE(reading, after);
  EXPECT_LE(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 10'000) << "timer slack in nanoseconds";
}

// A signal handler installed without SA_RESTART cuts a sleep short (as a profiler's or a
// debugger's signals may); the sleep must go back to the same deadline. Another thread keeps
// signalling the sleeping one until it wakes.
TEST(FrameClock, ASleepInterruptedBySignalsLastsToItsDeadline) {
  struct sigaction action {};
  action.sa_handler = takeSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  signalsTaken = 0;

  const FramePacer::Clock clock = frameClock();
  const pthread_t sleeper = pthread_self();
  std::atomic<bool> awake{false};
  std::thread signaller([&] {
    while (!awake) {
      pthread_kill(sleeper, SIGUSR1);
      // Spaces the signals out, so the sleep starts again between two of them.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const Ticks deadline = clock.now() + 40'000'000;  // 40 ms
  clock.sleepUntil(deadline);
  const Ticks woke = monotonicNow();
  awake = true;
  signaller.join();
  sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_GE(signalsTaken.load(), 2)
      << "fewer than two signals in the sleep: it ended at the first, or none came to test it";
  EXPECT_GE(woke, deadline) << "woke " << (deadline - woke) << " ns before its deadline";
}

}  // namespace
}  // namespace platform
