// Loading image files on the real SDL layer: what gives a handle and what gives -1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "started_platform.h"

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
}

std::vector<char> readBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A real PNG's bytes with the IHDR's size replaced: the header now promises a picture of
// width x height that no texture can hold.
std::vector<char> withClaimedSize(std::vector<char> png, std::uint32_t width,
                                  std::uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  return png;
}

using ImageLoading = StartedPlatform;

TEST_F(ImageLoading, FilesThatAreNotADrawableImageGiveMinusOne) {
  writePng(fixture("good.png"), Picture{6, 6, std::vector<std::uint32_t>(36, 0xFF336699)});
  const std::vector<char> good = readBytes(fixture("good.png"));
  ASSERT_GT(good.size(), 40u);
  writeBytes(fixture("empty.png"), {});
  writeBytes(fixture("truncated.png"), {good.begin(), good.begin() + good.size() / 2});
  writeBytes(fixture("header-only.png"), {good.begin(), good.begin() + 33});
  const std::string text = "this is not a picture\n";
  writeBytes(fixture("text.png"), {text.begin(), text.end()});
  writeBytes(fixture("huge.png"), withClaimedSize(good, 30000, 30000));
  fs::create_directory(fixture("directory.png"));

  const char* names[] = {"missing.png", "empty.png", "truncated.png", "header-only.png",
                         "text.png",    "huge.png",  "directory.png"};
  for (const char* name : names) {
    EXPECT_EQ(loadImage(fixture(name).c_str()), -1) << name;
  }
  EXPECT_EQ(loadImage(nullptr), -1) << "null path";
  EXPECT_GE(loadImage(fixture("good.png").c_str()), 0) << "the untouched file still loads";
}

// Decoding a long thin picture costs nothing, so only the size check can refuse it; the
// software renderer would take it otherwise.
TEST_F(ImageLoading, PicturesWiderThanAnyTextureAreRefused) {
  writePng(fixture("wide.png"), Picture{20000, 1, std::vector<std::uint32_t>(20000, 0xFF00FF00)});
  EXPECT_EQ(loadImage(fixture("wide.png").c_str()), -1);
}

TEST_F(ImageLoading, TheFormatIsTakenFromTheContentNotTheName) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, 0xFF123456);
  ASSERT_EQ(SDL_SaveBMP(surface, fixture("really-a-bitmap.png").c_str()), 0);
  SDL_FreeSurface(surface);
  const int handle = loadImage(fixture("really-a-bitmap.png").c_str());
  ASSERT_GE(handle, 0);
  clearScreen();
  drawImage(5, 5, handle, 0);
  const Picture got = readBackBuffer();
  EXPECT_EQ(got.at(7, 6), 0xFF123456u) << std::hex << "got 0x" << got.at(7, 6);
  EXPECT_EQ(got.at(8, 6), 0xFF000000u) << std::hex << "beyond the image: got 0x" << got.at(8, 6);
}

TEST_F(ImageLoading, RelativePathsResolveAgainstTheWorkingDirectory) {
  fs::create_directory(fixture("01_Images"));
  writePng(fixture("01_Images/cell.png"), Picture{2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF)});
  const fs::path before = fs::current_path();
  fs::current_path(fixture(""));
  const int found = loadImage("01_Images/cell.png");
  const int missing = loadImage("cell.png");
  fs::current_path(before);
  EXPECT_GE(found, 0) << "01_Images/cell.png from the fixture directory";
  EXPECT_EQ(missing, -1) << "cell.png is not in the working directory";
}

// The PNG decoder prints its own complaints about a broken file; with logging off the game
// must still write nothing.
TEST_F(ImageLoading, ABrokenFileWritesNothingWithLoggingOff) {
  writePng(fixture("good.png"), Picture{6, 6, std::vector<std::uint32_t>(36, 0xFF336699)});
  std::vector<char> broken = readBytes(fixture("good.png"));
  broken.resize(broken.size() - 20);  // cuts into the image data
  writeBytes(fixture("broken.png"), broken);
  const auto load = [this] { EXPECT_EQ(loadImage(fixture("broken.png").c_str()), -1); };

  setLogging(true);
  const std::string loud = standardErrorWrittenBy(load);
  setLogging(false);
  const std::string quiet = standardErrorWrittenBy(load);
  EXPECT_EQ(quiet, "") << "written with logging off";
  if (loud.empty()) {
    GTEST_SKIP() << "this decoder says nothing about a broken file, so there is nothing to hush";
  }
}

}  // namespace
}  // namespace platform::testing
