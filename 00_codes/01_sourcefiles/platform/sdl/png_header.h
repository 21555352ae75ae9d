// Every host; plain C++, no SDL.
// Reads a PNG's pixel size from its first bytes, before anything is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

struct ImageSize {
  std::uint32_t width;
  std::uint32_t height;
};

// The bytes a PNG needs for its size: the signature and the IHDR chunk's width and height.
constexpr std::size_t kPngSizePrefixBytes = 24;

// The width and height stated in a PNG's header, or nothing when the bytes do not start
// like a PNG. A small file can claim a picture of gigabytes, and this is how it is caught
// before the decoder allocates it.
std::optional<ImageSize> readPngSize(const std::uint8_t* bytes, std::size_t count);

}  // namespace platform
