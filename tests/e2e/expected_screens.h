// The frames the game should show, composed here from the six images and the screen layout,
// independently of the game's own drawing code.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "frame.h"
#include "game_facts.h"

namespace e2e {

// The layout as a player sees it, from the game's facts (tests/facts/game_facts.txt): the
// window, the grid's place, the protagonist's start.
inline constexpr int kScreenWidth = facts::kScreenWidth;
inline constexpr int kScreenHeight = facts::kScreenHeight;
inline constexpr int kTile = facts::kTile;
inline constexpr int kStartX = facts::kStart.x;  // screen position of the protagonist on entry
inline constexpr int kStartY = facts::kStart.y;

// The protagonist's screen x in each picture a glide to the right from screen x `fromX`
// shows, on its row, in order: the last stands on the next cell.
inline std::vector<int> glideRightFrom(int fromX) {
  return facts::shownGlideRightX(fromX);
}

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

 private:
  Frame title_, terminal_, conquestBack_, moveArea_, notMoveArea_, protagonist_;
  Frame grid_;  // background plus the grid's cells, without the protagonist
  std::map<std::pair<int, int>, Frame> conquestByPosition_;
  std::map<std::pair<int, int>, Frame> bandByPosition_;
};

}  // namespace e2e
