// Test helpers for the real SDL layer: a started game window, PNG fixtures written at test
// time, reading the back buffer back, and events fed to the layer.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::testing {

constexpr int kScreenWidth = 960;
constexpr int kScreenHeight = 540;

// Pixels as 0xAARRGGBB, row by row.
struct Picture {
  int width;
  int height;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const { return pixels[y * width + x]; }
};

// Writes `picture` as a PNG (alpha kept, including the colour of transparent pixels).
void writePng(const std::filesystem::path& path, const Picture& picture);

// The whole back buffer as it is now, before any present.
Picture readBackBuffer();

// Compares two frames pixel by pixel; on a difference names the count, the rectangle holding
// them and the first, and saves both pictures under tests/platform/failures/ in the build.
::testing::AssertionResult framesEqual(const Picture& expected, const Picture& got);

// Runs `action` with the standard error stream sent to a file, and gives what was written.
std::string standardErrorWrittenBy(const std::function<void()>& action);

// Events as the window system would send them to the layer.
void pushKey(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0);
void pushWindowEvent(Uint8 windowEvent);

// From another thread: waits until the layer has begun a pause, asleep in its event wait
// with the pads left to themselves (SDL no longer updates them on its own); false when it has
// not within ten seconds.
bool pauseHasBegun();

// The layer's key state now, every entry filled (7 marks an entry left unwritten).
KeySnapshot snapshotNow();

// A started layer (window "Quillmoor test", 960 x 540, logging off) and a fresh temporary
// directory for fixtures; everything is stopped and removed afterwards.
class StartedPlatform : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path fixture(const std::string& name) const { return directory_ / name; }

 private:
  std::filesystem::path directory_;
};

}  // namespace platform::testing
