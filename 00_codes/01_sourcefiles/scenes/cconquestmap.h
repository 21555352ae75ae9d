// The conquest grid: which cells are movable, and drawing them.
#pragma once

#include <array>
#include <cstdint>

#include "layoutconstants.h"

class CImageManager;
class CAllKeysState;

class CConquestMap {
 public:
  // Cell values; any other value is not drawn.
  static constexpr std::int32_t kBlocked = 0;
  static constexpr std::int32_t kMovable = 1;

  CConquestMap();

  // Draws every cell in row order. The key state is not consulted.
  void draw(const CImageManager& images, const CAllKeysState& keys) const;

 private:
  // Row 0 is the top row of the screen.
  std::array<std::array<std::int32_t, kGridColumns>, kGridRows> cells_;
};
