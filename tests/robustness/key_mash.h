// A seeded stream of random key presses and releases, one frame at a time, for long runs.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

// Every key code but Escape (which would end the run) can go down or up at any frame; Return
// and the arrows are picked far more often than the rest, so screens switch and the
// protagonist walks. The same seed gives the same stream.
class KeyMash {
 public:
  explicit KeyMash(std::uint64_t seed);

  // The codes down in the next frame, in ascending order.
  std::vector<int> nextFrame();

 private:
  int pickKey();

  std::mt19937_64 random_;
  std::array<bool, 256> down_{};
};
