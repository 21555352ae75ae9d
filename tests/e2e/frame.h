// A picture of the 960 x 540 client area as 0xRRGGBB pixels, read from PNG files or the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// A rectangle of the client area, in screen pixels.
struct Region {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row

  Frame() = default;
  Frame(int frameWidth, int frameHeight, std::uint32_t fill = 0);
  std::uint32_t at(int x, int y) const { return pixels[y * width + x]; }
  std::uint32_t& at(int x, int y) { return pixels[y * width + x]; }
  // Copies the image's colours over this frame with its top-left corner at (x, y), clipped
  // to the frame; the image's alpha has no say, as in the game's opaque drawing.
  void drawOpaque(const Frame& image, int x, int y);
  // The part of this frame inside the region (which must lie within it).
  Frame cropped(const Region& region) const;
  bool operator==(const Frame& other) const;
};

// Decodes a PNG's stored colours (alpha dropped); throws std::runtime_error on failure.
Frame loadPng(const std::string& path);
// Writes the frame as an opaque PNG; false on failure.
bool savePng(const Frame& frame, const std::string& path);

// How two frames differ, for test messages: how many pixels, the first (row by row), and the
// smallest rectangle that holds them all.
struct FrameDifference {
  long mismatchedPixels = 0;
  int firstX = -1, firstY = -1;
  std::uint32_t expected = 0, got = 0;
  int left = -1, top = -1, right = -1, bottom = -1;  // inclusive
  std::string describe() const;
};
FrameDifference compareFrames(const Frame& expected, const Frame& got);
// Saves both frames of a failed comparison as STEM-expected.png and STEM-got.png, making the
// directory if need be; gives the names, as "STEM-{expected,got}.png".
std::string saveBoth(const Frame& expected, const Frame& got, const std::string& stem);

}  // namespace e2e
