// A million frames of the real frame loop under a seeded key mash, every frame checked, with
// the process's memory as flat at the end as after the first tenth.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "fresh_process.h"
#include "game_invariants.h"
#include "game_run.h"
#include "key_mash.h"
#include "process_memory.h"

namespace {

// Past this many broken frames the rest would only repeat the story.
constexpr std::size_t kFailuresShown = 20;
// Heap pages may come and go a little; a leak of even a byte a frame would be far more.
constexpr long kMemorySlackKiB = 1024;

struct MashedRun {
  int exitCode = 0;
  long framesPresented = 0;
  std::vector<std::string> failures;
  GameInvariants::Tally tally;
  std::optional<ProcessMemory> afterFirstTenth;
  std::optional<ProcessMemory> atEnd;
};

// Plays `frames` frames of the seed's key mash through the whole game, start-up to shut-down.
MashedRun mashKeys(std::uint64_t seed, int frames) {
  MashedRun run;
  KeyMash mash(seed);
  GameInvariants invariants;
  std::vector<int> keysDown;
  scripted::Script script;
  script.framesBeforeClose = frames;
  script.keyStream = [&](int) {
    keysDown = mash.nextFrame();
    return keysDown;
  };
  script.onFramePresented = [&](int frame) {
    ++run.framesPresented;
    for (std::string& failure : invariants.check(frame, keysDown, scripted::drawsInFrame(frame))) {
      if (run.failures.size() < kFailuresShown) {
        run.failures.push_back(std::move(failure));
      }
    }
    if (frame + 1 == frames / 10) {
      run.afterFirstTenth = readProcessMemory();
    }
  };
  run.exitCode = runScript(std::move(script)).exitCode;
  run.atEnd = readProcessMemory();
  run.tally = invariants.tally();
  return run;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += "\n  " + line;
  }
  return text;
}

std::string describe(const std::optional<ProcessMemory>& memory) {
  if (!memory) {
    return "unreadable";
  }
  return "resident " + std::to_string(memory->residentKiB) + " KiB, peak " +
         std::to_string(memory->peakResidentKiB) + " KiB";
}

void expectEveryFrameHeld(const MashedRun& run, std::uint64_t seed, int frames) {
  EXPECT_EQ(run.exitCode, 0) << "seed " << seed;
  EXPECT_EQ(run.framesPresented, frames) << "seed " << seed << ": frames presented";
  EXPECT_TRUE(run.failures.empty())
      << "seed " << seed << ", first broken frames:" << joined(run.failures);
}

// The quarantine of freed blocks under AddressSanitizer grows by design; the flat-memory
// check means something only in a build without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsMeaningful = false;
#else
constexpr bool kMemoryIsMeaningful = true;
#endif

// QUILLMOOR_MASH_SEED and QUILLMOOR_MASH_FRAMES try another stream without a rebuild.
std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::strtoull(value, nullptr, 0) : fallback;
}

TEST(LongRun, AMillionMashedFramesKeepEveryRuleAndFlatMemory) {
  const std::uint64_t seed = fromEnvironment("QUILLMOOR_MASH_SEED", 20261214);
  const int frames = static_cast<int>(fromEnvironment("QUILLMOOR_MASH_FRAMES", 1'000'000));
  inFreshProcess([&] {
    const MashedRun run = mashKeys(seed, frames);
    expectEveryFrameHeld(run, seed, frames);

    const GameInvariants::Tally& tally = run.tally;
    std::cout << "seed " << seed << ": " << tally.frames << " frames (title "
              << tally.framesOnScreen[0] << ", conquest " << tally.framesOnScreen[1]
              << ", terminal " << tally.framesOnScreen[2] << "), " << tally.screenSwitches
              << " screen switches, " << tally.glidesFromAPress << " glides from a press, "
              << tally.glidesFromTheQueue << " from the queue, " << tally.pressesWhileGliding
              << " presses while gliding\n"
              << "memory after the first tenth: " << describe(run.afterFirstTenth)
              << "; at the end: " << describe(run.atEnd) << "\n";
    // A stream too tame to reach every rule would pass without proving anything.
    EXPECT_GT(tally.screenSwitches, frames / 100) << "screen switches";
    EXPECT_GT(tally.glidesFromAPress, frames / 100) << "glides started by a press";
    EXPECT_GT(tally.glidesFromTheQueue, frames / 1000) << "glides started from the queue";
    // Figures never read would make the comparison below pass on nothing.
    ASSERT_TRUE(run.afterFirstTenth && run.atEnd) << "/proc/self/status could not be read";
    if (kMemoryIsMeaningful) {
      EXPECT_LE(run.atEnd->peakResidentKiB, run.afterFirstTenth->peakResidentKiB + kMemorySlackKiB)
          << "peak resident memory grew after the first tenth of the run";
      EXPECT_LE(run.atEnd->residentKiB, run.afterFirstTenth->residentKiB + kMemorySlackKiB)
          << "resident memory grew after the first tenth of the run";
    }
  });
}

// Other streams, shorter. A seed that ever breaks a rule joins this table with a note of
// what it found, so the fault stays fixed. (None has yet: a sweep of seeds 1 to 1100 over
// 50,000 to 100,000 frames each found nothing, and mutations of the glide, the queue, the
// push test and the screen order were each caught within 110 frames.)
struct SeedRun {
  std::uint64_t seed;
  int frames;
};

TEST(LongRun, OtherSeedsKeepEveryRuleToo) {
  const SeedRun seeds[] = {{1, 20000}, {7, 20000}, {4242, 20000}};
  for (const SeedRun& run : seeds) {
    inFreshProcess(
        [&] { expectEveryFrameHeld(mashKeys(run.seed, run.frames), run.seed, run.frames); });
  }
}

}  // namespace
