// Deadline pacing on a scripted clock: each frame's own deadline asked of the clock, never
// early, never fast, short spins only where the clock asks for them, a fresh schedule after a
// late frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/desktop/frame_pacer.h"

namespace platform {
namespace {

using Ticks = FramePacer::Ticks;

// A clock in microseconds. Each reading moves it on by one tick (as time passes while
// spinning); a sleep lasts to the deadline asked plus a fixed oversleep, as real sleeps do.
// By default it asks the pacer to spin the last half millisecond, as a clock whose wake-ups
// cannot be trusted does.
struct ScriptedClock {
  Ticks now = 1'000'000;
  Ticks oversleep = 100;
  Ticks spinMargin = 500;
  std::vector<Ticks> deadlinesAsked;
  int readingsSinceSleep = 0;

  FramePacer::Clock clock() {
    return {[this] {
              ++readingsSinceSleep;
              return now++;
            },
            [this](Ticks deadline) {
              deadlinesAsked.push_back(deadline);
              readingsSinceSleep = 0;
              if (deadline > now) {
                now = deadline + oversleep;
              }
            },
            1'000'000, spinMargin};
  }
};

constexpr Ticks kPeriodAt60 = 16'666;  // microseconds, rounded down

// A frame finished early sleeps to its deadline less the clock's spin margin, and spins no
// longer than that margin; where the margin is none, it sleeps to the deadline itself.
TEST(FramePacer, AnEarlyFrameReturnsAtItsDeadlineAfterSleepingMostOfTheWay) {
  struct Case {
    Ticks spinMargin;
    Ticks oversleep;
  };
  for (const Case c : {Case{500, 100}, Case{0, 0}, Case{2'000, 1'200}}) {
    SCOPED_TRACE("spin margin " + std::to_string(c.spinMargin));
    ScriptedClock scripted;
    scripted.spinMargin = c.spinMargin;
    scripted.oversleep = c.oversleep;
    FramePacer pacer(scripted.clock(), 60);
    const Ticks origin = scripted.now - 1;  // the reading the constructor took
    scripted.now += 5'000;                  // the frame's work
    pacer.waitForNextFrame();
    const Ticks deadline = origin + kPeriodAt60;
    EXPECT_GE(scripted.now, deadline);
    EXPECT_LE(scripted.now, deadline + 2)
        << "returned late: expected " << deadline << ", got " << scripted.now;
    ASSERT_EQ(scripted.deadlinesAsked.size(), 1u);
    EXPECT_EQ(scripted.deadlinesAsked[0], deadline - c.spinMargin)
        << "should sleep to the deadline less the margin";
    EXPECT_LE(scripted.readingsSinceSleep, static_cast<int>(c.spinMargin) + 2)
        << "spun longer than the margin";
  }
}

// Where the clock wakes on time, every frame sleeps to its own deadline, asked as that
// moment and computed from the frame's number: the wake-ups' lateness never moves a later
// deadline (as a sleep for a length of time counted from the wake-up would), rounding never
// piles up, and nothing is spun.
TEST(FramePacer, AsksTheClockForEachFramesOwnDeadlineWhereItWakesOnTime) {
  ScriptedClock scripted;
  scripted.spinMargin = 0;
  FramePacer pacer(scripted.clock(), 60);
  const Ticks origin = scripted.now - 1;
  // Wake-ups late by up to the half millisecond that keeps the schedule.
  const Ticks lateness[] = {0, 120, 480, 30, 250};
  constexpr std::size_t kFrames = 600;
  for (std::size_t frame = 1; frame <= kFrames; ++frame) {
    scripted.oversleep = lateness[frame % 5];
    scripted.now += 3'000;  // the frame's work
    pacer.waitForNextFrame();
    ASSERT_EQ(scripted.deadlinesAsked.size(), frame) << "frame " << frame << " did not sleep";
    ASSERT_EQ(scripted.deadlinesAsked.back(), origin + frame * 1'000'000 / 60)
        << "frame " << frame << " asked for another moment than its deadline";
    ASSERT_LE(scripted.readingsSinceSleep, 1) << "frame " << frame << " spun after waking";
  }
}

// The window moved to another display: the frames after it come at that display's rate.
TEST(FramePacer, AChangedRateTakesOverFromTheNextFrame) {
  struct Case {
    int newRate;
    Ticks expectedRate;  // a rate of 0 (unknown) keeps the one before
  };
  for (const Case c : {Case{144, 144}, Case{50, 50}, Case{60, 60}, Case{0, 60}}) {
    SCOPED_TRACE("to " + std::to_string(c.newRate) + " a second");
    ScriptedClock scripted;
    FramePacer pacer(scripted.clock(), 60);
    pacer.waitForNextFrame();
    pacer.waitForNextFrame();
    const Ticks lastDeadline = scripted.now;
    pacer.changeRate(c.newRate);
    for (int frame = 1; frame <= 10; ++frame) {
      pacer.waitForNextFrame();
      const Ticks expected = lastDeadline + frame * 1'000'000 / c.expectedRate;
      EXPECT_GE(scripted.now + 3, expected) << "frame " << frame << " early";
      EXPECT_LE(scripted.now, expected + 3) << "frame " << frame << " late";
    }
  }
}

TEST(FramePacer, RunsAtTheRateAskedWithoutDrift) {
  struct Case {
    int framesPerSecond;
    int expectedRate;
  };
  for (const Case c : {Case{60, 60}, Case{144, 144}, Case{0, 60}, Case{-5, 60}}) {
    ScriptedClock scripted;
    FramePacer pacer(scripted.clock(), c.framesPerSecond);
    const Ticks start = scripted.now;
    const int frames = c.expectedRate * 10;
    for (int frame = 0; frame < frames; ++frame) {
      pacer.waitForNextFrame();
    }
    const Ticks elapsed = scripted.now - start;
    EXPECT_GE(elapsed, 10'000'000u - 1) << c.framesPerSecond << " fps asked: ran fast";
    EXPECT_LE(elapsed, 10'000'000u + 200) << c.framesPerSecond << " fps asked: drifted late";
  }
}

// A frame that comes in late returns at once; the next one is due a whole period after it,
// unless it was late by no more than the spin margin, which the schedule absorbs.
TEST(FramePacer, ALateFrameReturnsAtOnceAndTheNextGetsAWholePeriod) {
  struct Case {
    Ticks lateBy;
    bool keepsSchedule;
  };
  for (const Case c :
       {Case{200, true}, Case{3'000, false}, Case{20'000, false}, Case{1'000'000, false}}) {
    ScriptedClock scripted;
    FramePacer pacer(scripted.clock(), 60);
    const Ticks origin = scripted.now - 1;
    scripted.now = origin + kPeriodAt60 + c.lateBy;
    const Ticks arrived = scripted.now;
    pacer.waitForNextFrame();
    EXPECT_TRUE(scripted.deadlinesAsked.empty()) << "late by " << c.lateBy << ": slept";
    EXPECT_LE(scripted.now, arrived + 2) << "late by " << c.lateBy << ": waited";
    pacer.waitForNextFrame();
    const Ticks expected = c.keepsSchedule ? origin + 2 * 1'000'000 / 60 : arrived + kPeriodAt60;
    EXPECT_GE(scripted.now, expected) << "late by " << c.lateBy << ": next frame came early";
    EXPECT_LE(scripted.now, expected + 3)
        << "late by " << c.lateBy << ": expected " << expected << ", got " << scripted.now;
  }
}

// Sleeping can wake far too late on a busy machine; the frame after such a wake-up still
// gets its whole period.
TEST(FramePacer, AFrameWokenLateDoesNotShortenTheNext) {
  ScriptedClock scripted;
  scripted.oversleep = 4'000;
  FramePacer pacer(scripted.clock(), 60);
  pacer.waitForNextFrame();
  const Ticks returned = scripted.now;
  scripted.oversleep = 100;
  pacer.waitForNextFrame();
  EXPECT_GE(scripted.now - returned, kPeriodAt60 - 1)
      << "frame after a late wake-up lasted " << scripted.now - returned;
}

TEST(FramePacer, AfterAStallFramesAreNotRushedToCatchUp) {
  ScriptedClock scripted;
  FramePacer pacer(scripted.clock(), 60);
  scripted.now += 100'000;  // a 100 ms stall: six frames lost
  pacer.waitForNextFrame();
  Ticks previous = scripted.now;
  for (int frame = 0; frame < 5; ++frame) {
    pacer.waitForNextFrame();
    EXPECT_GE(scripted.now - previous, kPeriodAt60 - 1)
        << "frame " << frame << " after the stall came early";
    previous = scripted.now;
  }
}

TEST(FramePacer, RestartMakesTheNextFrameDueAFullPeriodLater) {
  ScriptedClock scripted;
  FramePacer pacer(scripted.clock(), 60);
  pacer.waitForNextFrame();
  scripted.now += 5'000'000;  // the window was away for five seconds
  pacer.restart();
  const Ticks resumed = scripted.now - 1;
  pacer.waitForNextFrame();
  EXPECT_GE(scripted.now, resumed + kPeriodAt60);
  EXPECT_LE(scripted.now, resumed + kPeriodAt60 + 2);
}

// Where presenting waits for the vertical blank, a frame that shows nothing new is not
// presented and waits on the pacer at the display's rate, restarted at each real present.
// Played on a scripted display whose refreshes come at its exact rate: every refresh still
// gets exactly one game frame, so a press read in a frame during one refresh is shown at the
// next, and the game runs at the display's rate. A frame works 3 ms; one in 13 differs.
TEST(FramePacer, BetweenVsyncPresentsFramesStillComeOncePerRefresh) {
  for (const int rate : {60, 75, 120, 144}) {
    ScriptedClock scripted;
    const auto refreshAt = [rate](Ticks n) { return n * 1'000'000 / static_cast<Ticks>(rate); };
    const auto refreshesBy = [rate](Ticks t) { return t * static_cast<Ticks>(rate) / 1'000'000; };
    // Start just after a refresh, as the first present leaves it.
    scripted.now = refreshAt(refreshesBy(scripted.now) + 1) + 1;
    FramePacer pacer(scripted.clock(), rate);
    constexpr int kFrames = 3000;
    const Ticks first = scripted.now;
    Ticks refreshBefore = refreshesBy(first);
    int framesOffTheirRefresh = 0;
    int presses = 0;
    int pressesShownNextRefresh = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      const Ticks start = scripted.now;
      const Ticks refresh = refreshesBy(start);
      if (frame > 0 && refresh != refreshBefore + 1) {
        ++framesOffTheirRefresh;
      }
      refreshBefore = refresh;
      scripted.now += 3'000;
      if (frame % 13 == 0) {
        // Presenting returns at the next refresh, where the picture changes.
        ++presses;
        scripted.now = refreshAt(refreshesBy(scripted.now) + 1) + 20;
        if (refreshesBy(scripted.now) == refresh + 1) {
          ++pressesShownNextRefresh;
        }
        pacer.restart();
      } else {
        pacer.waitForNextFrame();
      }
    }
    const double seconds = static_cast<double>(scripted.now - first) / 1e6;
    const double framesPerSecond = kFrames / seconds;
    std::printf(
        "display at %3d Hz: %.3f game frames a second; %d of %d frames off their "
        "refresh; %d of %d changed frames shown at the refresh after the one that read "
        "the key\n",
        rate, framesPerSecond, framesOffTheirRefresh, kFrames, pressesShownNextRefresh, presses);
    EXPECT_NEAR(framesPerSecond, rate, 0.1) << rate << " Hz";
    EXPECT_EQ(framesOffTheirRefresh, 0) << rate << " Hz";
    EXPECT_EQ(pressesShownNextRefresh, presses) << rate << " Hz";
  }
}

}  // namespace
}  // namespace platform
