// Reading a PNG's size from its header bytes alone.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/png_header.h"

namespace platform {
namespace {

// Builds the 24 bytes up to the end of the height: signature, chunk length 13, IHDR, then both
// sizes.
std::vector<std::uint8_t> pngPrefix(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                     0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (std::uint32_t value : {width, height}) {
    // Highest byte first, so 30000 (0x7530) is stored as 00 00 75 30.
    for (int shift = 24; shift >= 0; shift -= 8) {
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  }
  return bytes;
}

TEST(PngHeader, SizeIsReadBigEndian) {
  // Four different bytes in the height make any mix-up of byte order change the result.
  const auto bytes = pngPrefix(30000, 0x01020304);
  const auto size = readPngSize(bytes.data(), bytes.size());
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->width, 30000u);
  EXPECT_EQ(size->height, 0x01020304u);
}

TEST(PngHeader, BytesThatAreNotAPngHeaderGiveNoSize) {
  const auto valid = pngPrefix(60, 60);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"one byte short", {valid.begin(), valid.end() - 1}},
      {"bad signature", valid},
      {"first chunk not IHDR", valid},
  };
  // The indices follow the table's order, so a row added above these two would shift the damage
  // onto the wrong case.
  cases[2].bytes[1] = 'Q';
  // Byte 12 starts the chunk type, which becomes JHDR.
  cases[3].bytes[12] = 'I' + 1;
  for (const Case& c : cases) {
    EXPECT_FALSE(readPngSize(c.bytes.data(), c.bytes.size()).has_value()) << c.what;
  }
}

}  // namespace
}  // namespace platform
