// Hold counters for every key, so a scene can tell the frame a key went down from the
// frames it is merely held.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

class CAllKeysState {
 public:
  CAllKeysState();
  virtual ~CAllKeysState() = default;

  // Once per frame, before the scenes run.
  void update();
  // True only in the first frame the key is seen down.
  bool isPushed(int keyCode) const;

 private:
  // Consecutive frames each key has been seen down; 0 while it is up.
  std::array<std::int32_t, platform::kKeyCodeCount> holdCounts_{};
  platform::KeySnapshot snapshot_{};
};
