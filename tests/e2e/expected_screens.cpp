// Composes the title, conquest and terminal screens as the game should draw them.
#include "expected_screens.h"

namespace e2e {

namespace {
Frame onBlackScreen(const Frame& background) {
  Frame screen(kScreenWidth, kScreenHeight);
  screen.drawOpaque(background, 0, 0);
  return screen;
}
}  // namespace

ExpectedScreens::ExpectedScreens(const std::string& imagesDirectory)
    : title_(onBlackScreen(loadPng(imagesDirectory + "/title_back.png"))),
      terminal_(onBlackScreen(loadPng(imagesDirectory + "/terminal_back.png"))),
      conquestBack_(loadPng(imagesDirectory + "/conquest_back.png")),
      moveArea_(loadPng(imagesDirectory + "/move_area.png")),
      notMoveArea_(loadPng(imagesDirectory + "/not_move_area.png")),
      protagonist_(loadPng(imagesDirectory + "/protagonist_front.png")) {
  grid_ = onBlackScreen(conquestBack_);
  for (int row = 0; row < facts::kGridRows; ++row) {
    for (int column = 0; column < facts::kGridColumns; ++column) {
      const facts::Position at = facts::cellPosition(row, column);
      grid_.drawOpaque(facts::isBlocked(row, column) ? notMoveArea_ : moveArea_, at.x, at.y);
    }
  }
}

const Frame& ExpectedScreens::conquest(int protagonistX, int protagonistY) {
  const auto key = std::make_pair(protagonistX, protagonistY);
  auto found = conquestByPosition_.find(key);
  if (found == conquestByPosition_.end()) {
    Frame screen = grid_;
    screen.drawOpaque(protagonist_, protagonistX, protagonistY);
    found = conquestByPosition_.emplace(key, std::move(screen)).first;
  }
  return found->second;
}

const Frame& ExpectedScreens::conquestBand(int protagonistX, int protagonistY) {
  const auto key = std::make_pair(protagonistX, protagonistY);
  auto found = bandByPosition_.find(key);
  if (found == bandByPosition_.end()) {
    // Composed from the grid's band alone, so that it costs next to nothing.
    Frame band = grid_.cropped(rowBand(protagonistY));
    band.drawOpaque(protagonist_, protagonistX, 0);
    found = bandByPosition_.emplace(key, std::move(band)).first;
  }
  return found->second;
}

}  // namespace e2e
