// The conquest grid: a blocked border round a movable field, open at the top and bottom.
#include "scenes/cconquestmap.h"

#include "00_managementclasses/cimagemanager.h"

// Holds a fixed grid of nine rows of eight cells and paints it tile by tile, choosing one of two
// images by cell value; no method here changes a cell after construction.
CConquestMap::CConquestMap()
    : cells_{{
          {0, 0, 0, 1, 1, 0, 0, 0},
          {0, 1, 1, 1, 1, 1, 1, 0},
          {0, 1, 1, 1, 1, 1, 1, 0},
          {0, 1, 1, 1, 1, 1, 1, 0},
          {0, 1, 1, 1, 1, 1, 1, 0},
          {0, 1, 1, 1, 1, 1, 1, 0},
          {0, 1, 1, 1, 1, 1, 1, 0},
          {0, 1, 1, 1, 1, 1, 1, 0},
          {0, 0, 0, 1, 1, 0, 0, 0},
      }} {}

void CConquestMap::draw(const CImageManager& images, const CAllKeysState& /*keys*/) const {
  for (int row = 0; row < kGridRows; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      // Only x carries an offset, so row 0 starts at y 0; its first movable cell, column 3, lands
      // at kGridLeft + 3 * kTileSize.
      const int x = kGridLeft + kTileSize * column;
      const int y = kTileSize * row;
      switch (cells_[row][column]) {
        case kBlocked:
          images.draw(x, y, kImageNotMoveArea, kDrawOpaque);
          break;
        case kMovable:
          images.draw(x, y, kImageMoveArea, kDrawOpaque);
          break;
        default:
          break;
      }
    }
  }
}
