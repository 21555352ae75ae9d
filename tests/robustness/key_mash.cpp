// The key mash: a few keys change state each frame, drawn from a weighted choice of codes.
#include "key_mash.h"

#include "03_otherclasses/keycodes.h"

namespace {
// Out of 100 picks: Return 8, each arrow 12, any other code (Escape aside) the remaining 44.
constexpr int kReturnWeight = 8;
constexpr int kArrowWeight = 12;
constexpr std::array<int, 4> kArrows = {keycode::kUp, keycode::kDown, keycode::kLeft,
                                        keycode::kRight};
// How many keys change in one frame: most frames none, a few several at once.
constexpr std::array<double, 4> kChangesPerFrameWeights = {50, 35, 10, 5};
// Now and then everything is let go, as a player does, so long holds do not pile up.
constexpr int kReleaseAllOneIn = 400;
}  // namespace

KeyMash::KeyMash(std::uint64_t seed) : random_(seed) {}

int KeyMash::pickKey() {
  const int roll = std::uniform_int_distribution<int>(0, 99)(random_);
  if (roll < kReturnWeight) {
    return keycode::kReturn;
  }
  if (roll < kReturnWeight + kArrowWeight * static_cast<int>(kArrows.size())) {
    return kArrows[(roll - kReturnWeight) / kArrowWeight];
  }
  // Any code from 0 to 255 except Escape.
  int code = std::uniform_int_distribution<int>(0, 254)(random_);
  if (code >= keycode::kEscape) {
    ++code;
  }
  return code;
}

std::vector<int> KeyMash::nextFrame() {
  if (std::uniform_int_distribution<int>(1, kReleaseAllOneIn)(random_) == 1) {
    down_.fill(false);
  }
  std::discrete_distribution<int> changes(kChangesPerFrameWeights.begin(),
                                          kChangesPerFrameWeights.end());
  for (int change = changes(random_); change > 0; --change) {
    const int code = pickKey();
    down_[code] = !down_[code];
  }
  std::vector<int> codes;
  for (int code = 0; code < static_cast<int>(down_.size()); ++code) {
    if (down_[code]) {
      codes.push_back(code);
    }
  }
  return codes;
}
