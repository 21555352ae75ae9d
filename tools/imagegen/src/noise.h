// Repeatable pseudo-random numbers: the same picture on every machine and every run, so
// the committed images can be remade byte for byte.
#pragma once

#include <cstdint>

// A value in [0, 1) that depends only on its three inputs (a small integer hash, not a
// library generator whose sequence could change between standard libraries).
inline double hashNoise(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return (h >> 8) * (1.0 / 16777216.0);
}
