// Every host; plain C++, no SDL.
// The PNG signature and IHDR layout, just enough to learn an image's size.
#include "platform/sdl/png_header.h"

#include <cstring>

namespace platform {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkTypeOffset = 12;
constexpr std::size_t kWidthOffset = 16;
constexpr std::size_t kHeightOffset = 20;

std::uint32_t readBigEndian32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

}  // namespace

std::optional<ImageSize> readPngSize(const std::uint8_t* bytes, std::size_t count) {
  if (count < kPngSizePrefixBytes || std::memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0 ||
      std::memcmp(bytes + kChunkTypeOffset, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  return ImageSize{readBigEndian32(bytes + kWidthOffset), readBigEndian32(bytes + kHeightOffset)};
}

}  // namespace platform
