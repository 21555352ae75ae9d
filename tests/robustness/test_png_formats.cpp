// Every PNG colour type and bit depth, plain and interlaced, loaded and drawn opaque by the
// real SDL layer: each pixel shows the colour stored in the file, whatever its alpha.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_faults.h"
#include "platform/platform.h"
#include "png_encoder.h"
#include "started_platform.h"

namespace platform::testing {
namespace {

using pngfixture::ColourType;

// Odd sizes, so that Adam7's passes end part-way through a block.
constexpr int kWidth = 13;
constexpr int kHeight = 11;
constexpr int kLeft = 5;
constexpr int kTop = 7;

struct Format {
  ColourType colourType;
  int bitDepth;
};

const char* nameOf(ColourType type) {
  switch (type) {
    case ColourType::kGrey:
      return "grey";
    case ColourType::kRgb:
      return "RGB";
    case ColourType::kPalette:
      return "palette";
    case ColourType::kGreyAlpha:
      return "grey+alpha";
    case ColourType::kRgba:
      return "RGBA";
  }
  return "?";
}

// A picture in `format` whose samples cover the depth's whole range, and the screen colour
// each pixel must come out as: the stored colour scaled to 8 bits, fully opaque.
struct Fixture {
  pngfixture::PngImage png;
  Picture expected;
};

Fixture makeFixture(Format format, bool interlaced) {
  Fixture fixture;
  pngfixture::PngImage& png = fixture.png;
  png.width = kWidth;
  png.height = kHeight;
  png.colourType = format.colourType;
  png.bitDepth = format.bitDepth;
  png.interlaced = interlaced;
  // 16-bit samples repeat their byte (0xABAB), so stripping and scaling to 8 bits agree.
  const int levels = format.bitDepth >= 8 ? 256 : 1 << format.bitDepth;
  const auto sample = [&](int level) {
    return static_cast<std::uint16_t>(format.bitDepth == 16 ? level * 257 : level);
  };
  const auto to8Bits = [&](int level) {
    return static_cast<std::uint32_t>(level * 255 / (levels - 1));
  };
  if (format.colourType == ColourType::kPalette) {
    for (int index = 0; index < levels; ++index) {
      png.palette.push_back({static_cast<std::uint8_t>(index * 37 + 11),
                             static_cast<std::uint8_t>(index * 91 + 5),
                             static_cast<std::uint8_t>(255 - index * 53)});
      // Every third entry fully transparent, the others partly: drawn opaque all the same.
      png.paletteAlpha.push_back(static_cast<std::uint8_t>(index % 3 == 0 ? 0 : 128 + index / 2));
    }
  }
  fixture.expected = Picture{kWidth, kHeight, std::vector<std::uint32_t>(kWidth * kHeight)};
  const int channels = pngfixture::channelsOf(format.colourType);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::vector<int> level(channels);
      for (int channel = 0; channel < channels; ++channel) {
        level[channel] = (x * 5 + y * 11 + channel * 3 + x * y) % levels;
        png.samples.push_back(sample(level[channel]));
      }
      std::uint32_t rgb = 0;
      switch (format.colourType) {
        case ColourType::kGrey:
        case ColourType::kGreyAlpha:
          rgb = to8Bits(level[0]) * 0x010101u;
          break;
        case ColourType::kRgb:
        case ColourType::kRgba:
          rgb = to8Bits(level[0]) << 16 | to8Bits(level[1]) << 8 | to8Bits(level[2]);
          break;
        case ColourType::kPalette: {
          const auto& entry = png.palette[level[0]];
          rgb = std::uint32_t{entry[0]} << 16 | std::uint32_t{entry[1]} << 8 | entry[2];
          break;
        }
      }
      fixture.expected.pixels[y * kWidth + x] = 0xFF000000u | rgb;
    }
  }
  return fixture;
}

Picture blackWith(const Picture& picture, int left, int top) {
  Picture screen{kScreenWidth, kScreenHeight,
                 std::vector<std::uint32_t>(kScreenWidth * kScreenHeight, 0xFF000000u)};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      screen.pixels[(top + y) * kScreenWidth + left + x] = picture.at(x, y);
    }
  }
  return screen;
}

using PngFormats = StartedPlatform;

TEST_F(PngFormats, EveryColourTypeAndBitDepthDrawsItsStoredColours) {
  const std::vector<Format> formats = {
      {ColourType::kGrey, 1},       {ColourType::kGrey, 2},    {ColourType::kGrey, 4},
      {ColourType::kGrey, 8},       {ColourType::kGrey, 16},   {ColourType::kRgb, 8},
      {ColourType::kRgb, 16},       {ColourType::kPalette, 1}, {ColourType::kPalette, 2},
      {ColourType::kPalette, 4},    {ColourType::kPalette, 8}, {ColourType::kGreyAlpha, 8},
      {ColourType::kGreyAlpha, 16}, {ColourType::kRgba, 8},    {ColourType::kRgba, 16},
  };
  for (const Format& format : formats) {
    for (bool interlaced : {false, true}) {
      const std::string name = std::string(nameOf(format.colourType)) + " " +
                               std::to_string(format.bitDepth) + "-bit" +
                               (interlaced ? " interlaced" : "");
      const Fixture fixture = makeFixture(format, interlaced);
      const std::vector<std::uint8_t> bytes = pngfixture::encode(fixture.png);
      const std::string path = this->fixture("picture.png").string();
      imagefaults::writeFile(path, {bytes.begin(), bytes.end()});

      const int handle = loadImage(path.c_str());
      if (handle < 0) {
        ADD_FAILURE() << name << ": expected a handle, got " << handle;
        continue;
      }
      clearScreen();
      drawImage(kLeft, kTop, handle, 0);
      EXPECT_TRUE(framesEqual(blackWith(fixture.expected, kLeft, kTop), readBackBuffer())) << name;
    }
  }
}

}  // namespace
}  // namespace platform::testing
