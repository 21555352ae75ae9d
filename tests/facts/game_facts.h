// The game's facts as every C++ suite and benchmark expects them, read from the one table
// (tests/facts/game_facts.txt) and never from the game's code, with what follows from them:
// where a cell lies on the screen, the protagonist's positions through a glide, the screen
// after some Return presses.
#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "game_facts_table.h"

namespace facts {

inline constexpr int kScreenWidth = table::kScreenWidth;
inline constexpr int kScreenHeight = table::kScreenHeight;
inline constexpr int kTile = table::kTile;
inline constexpr int kGridLeft = table::kGridLeft;
inline constexpr int kGridRows = static_cast<int>(table::kMap.size());
inline constexpr int kGridColumns =
    static_cast<int>(std::char_traits<char>::length(table::kMap[0]));
inline constexpr int kGridCells = kGridRows * kGridColumns;

// A place on the screen, in pixels from the top-left corner: where an image's top-left
// corner is drawn.
struct Position {
  int x = 0;
  int y = 0;
  constexpr bool operator==(const Position& other) const { return x == other.x && y == other.y; }
  constexpr bool operator!=(const Position& other) const { return !(*this == other); }
};
inline std::ostream& operator<<(std::ostream& out, const Position& at) {
  return out << at.x << "," << at.y;
}

constexpr bool isBlocked(int row, int column) {
  return table::kMap[row][column] == '0';
}

// Where the cell at (row, column) is drawn.
constexpr Position cellPosition(int row, int column) {
  return {kGridLeft + kTile * column, kTile * row};
}

// The cell a position lies in, counted from the grid's top-left cell (outside the grid too).
struct Cell {
  int row;
  int column;
};
constexpr Cell cellAt(int x, int y) {
  const auto down = [](int value) { return value >= 0 ? value / kTile : (value + 1) / kTile - 1; };
  return {down(y), down(x - kGridLeft)};
}

// Where a pixel of the picture lies, for a failure message: in which cell of the grid, or
// beside it.
inline std::string placeOf(int x, int y) {
  const Cell cell = cellAt(x, y);
  if (cell.column < 0) {
    return "left of the grid";
  }
  if (cell.column >= kGridColumns) {
    return "right of the grid";
  }
  return "in the grid's cell at row " + std::to_string(cell.row) + ", column " +
         std::to_string(cell.column);
}

inline constexpr int kStartRow = table::kStartRow;
inline constexpr int kStartColumn = table::kStartColumn;
// Where the protagonist stands each time the conquest screen opens.
inline constexpr Position kStart = cellPosition(kStartRow, kStartColumn);

// The glide: pixels moved in each of its frames; the frame after them ends it without moving,
// so tiles walked back to back take one frame more each.
inline constexpr auto kGlideSteps = table::kGlideSteps;
inline constexpr int kGlideFrames = static_cast<int>(kGlideSteps.size());
inline constexpr int kFramesPerTile = kGlideFrames + 1;

// Pixels covered by the end of glide frame `frame` (0 the frame the glide starts); a whole
// tile from its last frame on.
constexpr int glideOffset(int frame) {
  int offset = 0;
  for (int step = 0; step <= frame && step < kGlideFrames; ++step) {
    offset += kGlideSteps[step];
  }
  return offset;
}

// The arrows, in the order the game prefers them when several go down in one frame.
enum class Direction { kUp, kDown, kLeft, kRight };
inline constexpr std::array<Direction, 4> kDirections = {Direction::kUp, Direction::kDown,
                                                         Direction::kLeft, Direction::kRight};
constexpr const char* nameOf(Direction direction) {
  switch (direction) {
    case Direction::kUp:
      return "up";
    case Direction::kDown:
      return "down";
    case Direction::kLeft:
      return "left";
    case Direction::kRight:
      return "right";
  }
  return "?";
}

// `distance` pixels from `from` in a direction, on the screen (its y grows downwards).
constexpr Position moved(Position from, Direction direction, int distance) {
  switch (direction) {
    case Direction::kUp:
      return {from.x, from.y - distance};
    case Direction::kDown:
      return {from.x, from.y + distance};
    case Direction::kLeft:
      return {from.x - distance, from.y};
    case Direction::kRight:
      return {from.x + distance, from.y};
  }
  return from;
}

// `tiles` whole cells from `from` in a direction.
constexpr Position tilesFrom(Position from, Direction direction, int tiles = 1) {
  return moved(from, direction, tiles * kTile);
}

// Where the protagonist is drawn in each of `frames` frames from the one a glide from `from`
// starts in: through the glide, then standing on the next cell.
inline std::vector<Position> glideFrom(Position from, Direction direction,
                                       int frames = kFramesPerTile) {
  std::vector<Position> drawnAt;
  for (int frame = 0; frame < frames; ++frame) {
    drawnAt.push_back(moved(from, direction, glideOffset(frame)));
  }
  return drawnAt;
}

// The pictures a glide from `from` shows, one for each frame that moves the protagonist, in
// order; the last stands on the next cell. (A frame that moves it nowhere shows nothing new.)
inline std::vector<Position> shownGlideFrom(Position from, Direction direction) {
  std::vector<Position> shown;
  for (const Position& at : glideFrom(from, direction, kGlideFrames)) {
    if (at != (shown.empty() ? from : shown.back())) {
      shown.push_back(at);
    }
  }
  return shown;
}

// The screen x of each picture a glide to the right from screen x `fromX` shows, in order.
inline std::vector<int> shownGlideRightX(int fromX) {
  std::vector<int> xs;
  for (const Position& at : shownGlideFrom({fromX, 0}, Direction::kRight)) {
    xs.push_back(at.x);
  }
  return xs;
}

// The screens in the order Return leads through them, round and round from the first.
inline constexpr auto kScreenOrder = table::kScreenOrder;
inline constexpr int kScreenCount = static_cast<int>(kScreenOrder.size());
inline std::string screenAfterReturns(int presses) {
  return kScreenOrder[presses % kScreenCount];
}
inline std::string backgroundOf(const std::string& screen) {
  return screen + "_back.png";
}
// The screen that follows `screen` on a Return press.
inline std::string screenAfter(const std::string& screen) {
  for (int index = 0; index < kScreenCount; ++index) {
    if (screen == kScreenOrder[index]) {
      return kScreenOrder[(index + 1) % kScreenCount];
    }
  }
  return screen;
}

}  // namespace facts
