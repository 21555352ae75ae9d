// The fixture encoder: rows packed at the file's bit depth, filter 0 everywhere, Adam7 passes
// when interlaced, and a zlib stream of stored blocks so no compressor is needed.
#include "png_encoder.h"

#include <algorithm>
#include <string>

namespace pngfixture {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixtures run to megabytes per case, thousands of files a run: the checksums go a table
// lookup or a block at a time, and every byte is written into room made for it beforehand.
std::array<std::uint32_t, 256> crcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < table.size(); ++n) {
    std::uint32_t crc = n;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    table[n] = crc;
  }
  return table;
}

std::uint32_t crc32(const Bytes& bytes, std::size_t from) {
  static const std::array<std::uint32_t, 256> kTable = crcTable();
  std::uint32_t crc = 0xFFFFFFFFu;
  const std::uint8_t* data = bytes.data();
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc = kTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  }
  return ~crc;
}

std::uint32_t adler32(const Bytes& bytes) {
  constexpr std::uint32_t kModulus = 65521;
  // The most bytes the sums take before they could overflow 32 bits.
  constexpr std::size_t kBlock = 5552;
  std::uint32_t low = 1;
  std::uint32_t high = 0;
  const std::uint8_t* data = bytes.data();
  for (std::size_t start = 0; start < bytes.size(); start += kBlock) {
    const std::size_t end = std::min(bytes.size(), start + kBlock);
    for (std::size_t i = start; i < end; ++i) {
      low += data[i];
      high += low;
    }
    low %= kModulus;
    high %= kModulus;
  }
  return (high << 16) | low;
}

void putBigEndian32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void putChunk(Bytes& out, const std::string& type, const Bytes& data) {
  putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeStart = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian32(out, crc32(out, typeStart));
}

// A zlib stream whose deflate data is stored blocks of at most 65535 bytes.
Bytes storedZlib(const Bytes& raw) {
  constexpr std::size_t kMaxBlock = 65535;
  Bytes out = {0x78, 0x01};
  out.reserve(raw.size() + raw.size() / kMaxBlock * 5 + 11);
  std::size_t offset = 0;
  do {
    const std::size_t length = std::min(kMaxBlock, raw.size() - offset);
    const bool last = offset + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + offset, raw.begin() + offset + length);
    offset += length;
  } while (offset < raw.size());
  putBigEndian32(out, adler32(raw));
  return out;
}

// The bytes of one scanline of `pixels` pixels: the filter byte and the packed samples.
std::size_t rowBytes(const PngImage& image, int pixels) {
  const std::size_t bits =
      static_cast<std::size_t>(pixels) * channelsOf(image.colourType) * image.bitDepth;
  return 1 + (bits + 7) / 8;
}

// Appends one scanline (filter byte 0, then the samples packed at the bit depth) made of the
// pixels at columns x0, x0 + dx, ... of row y.
void appendRow(Bytes& out, const PngImage& image, int y, int x0, int dx) {
  const int channels = channelsOf(image.colourType);
  const int pixels = (image.width - x0 + dx - 1) / dx;
  const std::size_t start = out.size();
  out.resize(start + rowBytes(image, pixels), 0);
  std::uint8_t* byte = out.data() + start;
  *byte++ = 0;
  const std::uint16_t* samples =
      image.samples.data() + static_cast<std::size_t>(y) * image.width * channels;
  int bitsInByte = 0;
  for (int x = x0; x < image.width; x += dx) {
    for (int channel = 0; channel < channels; ++channel) {
      const std::uint16_t sample = samples[x * channels + channel];
      if (image.bitDepth == 16) {
        *byte++ = static_cast<std::uint8_t>(sample >> 8);
        *byte++ = static_cast<std::uint8_t>(sample);
      } else if (image.bitDepth == 8) {
        *byte++ = static_cast<std::uint8_t>(sample);
      } else {
        bitsInByte += image.bitDepth;
        *byte |= static_cast<std::uint8_t>(sample << (8 - bitsInByte));
        if (bitsInByte == 8) {
          ++byte;
          bitsInByte = 0;
        }
      }
    }
  }
}

struct Pass {
  int x0, y0, dx, dy;
};
// Adam7's seven passes over each 8 x 8 block.
constexpr std::array<Pass, 7> kAdam7 = {{
    {0, 0, 8, 8},
    {4, 0, 8, 8},
    {0, 4, 4, 8},
    {2, 0, 4, 4},
    {0, 2, 2, 4},
    {1, 0, 2, 2},
    {0, 1, 1, 2},
}};

Bytes scanlines(const PngImage& image) {
  Bytes raw;
  if (!image.interlaced) {
    raw.reserve(rowBytes(image, image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
      appendRow(raw, image, y, 0, 1);
    }
    return raw;
  }
  for (const Pass& pass : kAdam7) {
    // A pass with no pixel in it contributes nothing, not even filter bytes.
    if (pass.x0 >= image.width || pass.y0 >= image.height) {
      continue;
    }
    for (int y = pass.y0; y < image.height; y += pass.dy) {
      appendRow(raw, image, y, pass.x0, pass.dx);
    }
  }
  return raw;
}

}  // namespace

int channelsOf(ColourType type) {
  switch (type) {
    case ColourType::kGrey:
    case ColourType::kPalette:
      return 1;
    case ColourType::kGreyAlpha:
      return 2;
    case ColourType::kRgb:
      return 3;
    case ColourType::kRgba:
      return 4;
  }
  return 0;
}

std::vector<std::uint8_t> encode(const PngImage& image) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  putBigEndian32(header, static_cast<std::uint32_t>(image.width));
  putBigEndian32(header, static_cast<std::uint32_t>(image.height));
  header.push_back(static_cast<std::uint8_t>(image.bitDepth));
  header.push_back(static_cast<std::uint8_t>(image.colourType));
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering
  header.push_back(image.interlaced ? 1 : 0);
  putChunk(out, "IHDR", header);
  if (!image.palette.empty()) {
    Bytes palette;
    for (const auto& entry : image.palette) {
      palette.insert(palette.end(), entry.begin(), entry.end());
    }
    putChunk(out, "PLTE", palette);
  }
  if (!image.paletteAlpha.empty()) {
    putChunk(out, "tRNS", image.paletteAlpha);
  }
  putChunk(out, "IDAT", storedZlib(scanlines(image)));
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace pngfixture
