// Screen and grid measures shared by the frame loop, the conquest map and the characters.
#pragma once

constexpr int kScreenWidth = 960;
constexpr int kScreenHeight = 540;
constexpr int kTileSize = 60;   // one grid cell, and the sprites' pitch
constexpr int kGridLeft = 180;  // screen x of the grid's left edge
constexpr int kGridColumns = 8;
constexpr int kGridRows = 9;
