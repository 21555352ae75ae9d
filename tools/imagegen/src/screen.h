// The game's screen layout as the images must fit it: a 960 x 540 screen with a grid of
// 60-pixel cells, 8 columns by 9 rows, starting 180 pixels from the left.
#pragma once

constexpr int kScreenWidth = 960;
constexpr int kScreenHeight = 540;
constexpr int kTileSize = 60;
constexpr int kGridLeft = 180;
constexpr int kGridColumns = 8;
constexpr int kGridRows = 9;
constexpr int kGridRight = kGridLeft + kGridColumns * kTileSize;  // first pixel past the grid
