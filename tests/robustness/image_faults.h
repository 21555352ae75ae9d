// The game's six image files written into a scratch 01_Images, each either good or broken in
// one of the ways a player's copy can be, with the picture the game must then show for it.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "started_platform.h"

namespace imagefaults {

using Picture = platform::testing::Picture;

enum class Fault {
  kNone,
  kMissing,
  kEmpty,
  kTruncated,   // the first half of a good file
  kNotAPng,     // a line of text
  kDirectory,   // a directory where the file should be
  kLarger,      // a good PNG bigger than the layout expects
  kSmaller,     // a good PNG smaller than the layout expects
  kHugeHeader,  // a good PNG whose header claims 30000 x 30000
};

const char* nameOf(Fault fault);
// Every fault but kNone.
const std::vector<Fault>& allFaults();

// In the image table's order: title, conquest, terminal backgrounds, the two cells, the
// protagonist.
constexpr int kImageFiles = 6;
const std::array<std::string, kImageFiles>& fileNames();

// Writes file `index` of the table into `directory` with `fault`. Gives the picture the game
// draws for it, or nothing when the file cannot be loaded and so is never drawn.
std::optional<Picture> writeImage(const std::filesystem::path& directory, int index, Fault fault);

// The three screens as the game must draw them from these pictures (nothing where a picture
// is missing): black, then each draw opaque at its own size, clipped to the screen.
struct Screens {
  Picture title;
  Picture conquest;  // the protagonist at its start
  Picture terminal;
};
Screens expectedScreens(const std::array<std::optional<Picture>, kImageFiles>& pictures);

// A file's raw bytes, for faults made by cutting or patching a good file.
std::vector<char> readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::vector<char>& bytes);

// The most memory the game may take with any of the faults: far above what it needs (tens of
// MiB) and far below what decoding a 30000 x 30000 picture would take (3.4 GiB).
constexpr long kMemoryBoundKiB = 512 * 1024;

}  // namespace imagefaults
