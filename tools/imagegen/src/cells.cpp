// Grid cells: each has a dark rim on every side, so neighbouring cells show the grid lines,
// and a lit top-left and shaded bottom-right edge, so each reads as a tile of its own.
#include "cells.h"

#include <cmath>

#include "layoutconstants.h"
#include "noise.h"
#include "palette.h"

namespace {

constexpr std::uint32_t kGrassSeed = 11;
constexpr std::uint32_t kTuftSeed = 12;
constexpr std::uint32_t kRockSeed = 21;

void paintRimAndBevel(Canvas& cell, Colour rim, Colour lit, Colour shaded) {
  const int size = cell.width();
  cell.strokeRect(0, 0, size, size, 1, rim);
  cell.fillRect(1, 1, size - 2, 1, lit);
  cell.fillRect(1, 2, 1, size - 3, lit);
  cell.fillRect(1, size - 2, size - 2, 1, shaded);
  cell.fillRect(size - 2, 1, 1, size - 3, shaded);
}

// A small "v" of grass blades with its foot at (x, y).
void paintTuft(Canvas& cell, int x, int y, Colour blade, Colour tip) {
  cell.set(x, y, blade);
  cell.set(x, y - 1, blade);
  cell.set(x, y - 2, tip);
  cell.set(x - 1, y - 1, blade);
  cell.set(x - 2, y - 2, tip);
  cell.set(x + 1, y - 1, blade);
  cell.set(x + 2, y - 2, tip);
}

// One stone of the blocked cell: lit upper-left lip, shaded lower-right lip, speckled face.
void paintStone(Canvas& cell, double x, double y, double w, double h) {
  constexpr double kCorner = 5;
  cell.fillRoundedRect(x, y, w, h, kCorner, palette::kRockDark);
  cell.fillRoundedRect(x, y, w - 1.5, h - 1.5, kCorner, palette::kRockLight);
  cell.fillRoundedRect(x + 1.5, y + 1.5, w - 3, h - 3, kCorner - 1, palette::kRock);
  for (int row = static_cast<int>(y) + 3; row < y + h - 3; ++row) {
    for (int column = static_cast<int>(x) + 3; column < x + w - 3; ++column) {
      const double speck = hashNoise(column, row, kRockSeed);
      if (speck < 0.06) {
        cell.set(column, row, palette::kRockDark);
      } else if (speck > 0.97) {
        cell.set(column, row, palette::kRockLight);
      }
    }
  }
}

}  // namespace

Canvas paintMoveArea() {
  Canvas cell(kTileSize, kTileSize, palette::kGrass);
  // A faint mottle so the grass is not a flat swatch.
  for (int row = 0; row < kTileSize; ++row) {
    for (int column = 0; column < kTileSize; ++column) {
      const double mottle = hashNoise(column, row, kGrassSeed) - 0.5;
      const Colour toward = mottle < 0 ? palette::kGrassBlade : palette::kGrassLight;
      cell.set(column, row, mixColours(palette::kGrass, toward, std::abs(mottle) * 0.45));
    }
  }
  // Tufts on a jittered 3 x 3 lattice, clear of the rim.
  constexpr int kLattice = 3;
  constexpr int kSpacing = 17;
  for (int i = 0; i < kLattice; ++i) {
    for (int j = 0; j < kLattice; ++j) {
      const int x = 10 + i * kSpacing + static_cast<int>(hashNoise(i, j, kTuftSeed) * 7);
      const int y = 12 + j * kSpacing + static_cast<int>(hashNoise(j, i, kTuftSeed) * 7);
      paintTuft(cell, x, y, palette::kGrassBlade, lighten(palette::kGrassBlade, 0.15));
    }
  }
  paintRimAndBevel(cell, palette::kGridLine, palette::kGrassLight, darken(palette::kGrass, 0.25));
  return cell;
}

Canvas paintNotMoveArea() {
  Canvas cell(kTileSize, kTileSize, palette::kRockMortar);
  // Two courses of stones laid with offset joints, as in a dry-stone wall.
  paintStone(cell, 3, 3, 31, 25);
  paintStone(cell, 36, 3, 21, 25);
  paintStone(cell, 3, 30, 19, 27);
  paintStone(cell, 24, 30, 33, 27);
  paintRimAndBevel(cell, darken(palette::kRockMortar, 0.3), lighten(palette::kRockMortar, 0.15),
                   darken(palette::kRockMortar, 0.15));
  return cell;
}
