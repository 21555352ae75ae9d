// A tiny PNG encoder for test fixtures: every colour type, bit depth and Adam7 interlacing,
// written byte for byte so a test knows exactly what a file holds.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pngfixture {

enum class ColourType : std::uint8_t {
  kGrey = 0,
  kRgb = 2,
  kPalette = 3,
  kGreyAlpha = 4,
  kRgba = 6,
};

int channelsOf(ColourType type);

struct PngImage {
  int width = 0;
  int height = 0;
  ColourType colourType = ColourType::kRgba;
  int bitDepth = 8;
  bool interlaced = false;
  // channelsOf(colourType) samples per pixel, row by row, each already at bitDepth
  // (a palette index for kPalette).
  std::vector<std::uint16_t> samples;
  std::vector<std::array<std::uint8_t, 3>> palette;  // kPalette only
  std::vector<std::uint8_t> paletteAlpha;            // a tRNS chunk when not empty
};

// The whole file: signature, IHDR, PLTE and tRNS when given, IDAT (stored, uncompressed
// deflate blocks), IEND.
std::vector<std::uint8_t> encode(const PngImage& image);

}  // namespace pngfixture
