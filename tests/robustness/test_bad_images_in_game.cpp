// The game's screens on the real SDL layer when its image files are broken, one at a time and
// all at once: what cannot be loaded is simply not drawn, odd sizes are drawn at their own
// size and clipped, Return still switches screens, and memory stays bounded.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "fresh_process.h"
#include "image_faults.h"
#include "layer_game.h"
#include "process_memory.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using imagefaults::Fault;
using imagefaults::kMemoryBoundKiB;
using platform::testing::framesEqual;

using Faults = std::array<Fault, imagefaults::kImageFiles>;

std::string describe(const Faults& faults, bool withoutDirectory) {
  if (withoutDirectory) {
    return "no 01_Images directory";
  }
  std::string text;
  for (int index = 0; index < imagefaults::kImageFiles; ++index) {
    if (faults[index] != Fault::kNone) {
      text += imagefaults::fileNames()[index] + " " + imagefaults::nameOf(faults[index]) + "; ";
    }
  }
  return text;
}

// Plays title -> conquest -> terminal with Return and compares each screen with what the
// surviving pictures make, in a process of its own.
void playWithFaults(const Faults& faults, bool withoutDirectory = false) {
  const std::string what = describe(faults, withoutDirectory);
  inFreshProcess([&] {
    ScratchDirectory scratch("quillmoor-bad-images");
    ASSERT_FALSE(scratch.path.empty());
    std::array<std::optional<imagefaults::Picture>, imagefaults::kImageFiles> pictures;
    if (!withoutDirectory) {
      const fs::path images = scratch.path / "01_Images";
      fs::create_directory(images);
      for (int index = 0; index < imagefaults::kImageFiles; ++index) {
        pictures[index] = imagefaults::writeImage(images, index, faults[index]);
      }
    }
    const imagefaults::Screens expected = imagefaults::expectedScreens(pictures);

    LayerGame game(scratch.path);
    ASSERT_TRUE(game.started()) << what;
    EXPECT_TRUE(framesEqual(expected.title, game.runFrame())) << what << ": title screen";
    LayerGame::pushKey(SDL_SCANCODE_RETURN, true);
    game.runFrame();
    LayerGame::pushKey(SDL_SCANCODE_RETURN, false);
    EXPECT_TRUE(framesEqual(expected.conquest, game.runFrame())) << what << ": conquest screen";
    LayerGame::pushKey(SDL_SCANCODE_RETURN, true);
    game.runFrame();
    LayerGame::pushKey(SDL_SCANCODE_RETURN, false);
    EXPECT_TRUE(framesEqual(expected.terminal, game.runFrame())) << what << ": terminal screen";

    const std::optional<ProcessMemory> memory = readProcessMemory();
    ASSERT_TRUE(memory.has_value()) << what << ": /proc/self/status could not be read";
    EXPECT_LT(memory->peakResidentKiB, kMemoryBoundKiB) << what << ": peak resident memory in KiB";
  });
}

TEST(BadImagesInTheGame, EachFaultInEachFileLeavesTheRestOfTheGameAsItWas) {
  for (Fault fault : imagefaults::allFaults()) {
    for (int index = 0; index < imagefaults::kImageFiles; ++index) {
      Faults faults{};
      faults.fill(Fault::kNone);
      faults[index] = fault;
      playWithFaults(faults);
    }
  }
}

TEST(BadImagesInTheGame, EveryFileBrokenAtOnceStillRuns) {
  const std::vector<Fault>& all = imagefaults::allFaults();
  // Two rounds that give each file a different fault, so every fault meets a background
  // and a cell.
  for (std::size_t shift : {0u, 3u}) {
    Faults faults{};
    for (int index = 0; index < imagefaults::kImageFiles; ++index) {
      faults[index] = all[(index + shift) % all.size()];
    }
    playWithFaults(faults);
  }
}

TEST(BadImagesInTheGame, WithoutTheImagesDirectoryEveryScreenIsBlack) {
  Faults none{};
  none.fill(Fault::kNone);
  playWithFaults(none, true);
}

}  // namespace
