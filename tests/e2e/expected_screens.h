// The frames the game should show, composed here from the six images and the screen layout,
// independently of the game's own drawing code.
#pragma once

#include <map>
#include <string>

#include "frame.h"

namespace e2e {

// The layout as a player sees it: the window, the grid's place, the protagonist's start.
inline constexpr int kScreenWidth = 960;
inline constexpr int kScreenHeight = 540;
inline constexpr int kTile = 60;
inline constexpr int kGridLeft = 180;
inline constexpr int kGridRows = 9;
inline constexpr int kGridColumns = 8;
inline constexpr int kStartX = 360;  // screen position of the protagonist on entry
inline constexpr int kStartY = 0;

// Screen x of the protagonist in each frame of a one-tile glide to the right, from kStartX.
inline constexpr int kGlideRightX[] = {410, 415, 418, 419, 420, 420};

class ExpectedScreens {
 public:
  // Reads title_back, conquest_back, terminal_back, move_area, not_move_area and
  // protagonist_front from imagesDirectory; throws when one cannot be read.
  explicit ExpectedScreens(const std::string& imagesDirectory);

  const Frame& title() const { return title_; }
  const Frame& terminal() const { return terminal_; }
  // The conquest screen with the protagonist's top-left corner at screen (x, y).
  const Frame& conquest(int protagonistX, int protagonistY = kStartY);
  // The screen's band one tile high at screen y: enough to tell where on that row the
  // protagonist stands, and quick to read back.
  static Region rowBand(int y) { return Region{0, y, kScreenWidth, kTile}; }
  // The conquest screen's band at the protagonist's row, with the protagonist at (x, y).
  const Frame& conquestBand(int protagonistX, int protagonistY);
  static Frame black() { return Frame(kScreenWidth, kScreenHeight); }

  // Whether the cell at (row, column) is drawn as blocked: the border, with a two-cell
  // opening in the top and bottom rows.
  static bool isBlockedCell(int row, int column);

 private:
  Frame title_, terminal_, conquestBack_, moveArea_, notMoveArea_, protagonist_;
  Frame grid_;  // background plus the 72 cells, without the protagonist
  std::map<std::pair<int, int>, Frame> conquestByPosition_;
  std::map<std::pair<int, int>, Frame> bandByPosition_;
};

}  // namespace e2e
