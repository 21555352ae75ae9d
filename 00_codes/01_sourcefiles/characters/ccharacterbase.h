// Something placed on the conquest grid: a position in grid space and how to draw it.
#pragma once

#include <cstdint>

class CImageManager;

class CCharacterBase {
 public:
  virtual ~CCharacterBase() = default;

  std::int32_t getX() const { return x_; }
  std::int32_t getY() const { return y_; }
  void setX(std::int32_t x) { x_ = x; }
  void setY(std::int32_t y) { y_ = y; }

  // Draws the image where the grid-space position falls on the screen.
  void draw(const CImageManager& images, int imageIndex) const;

 private:
  // Grid space: x in pixels rightwards from the grid's left edge, y in pixels upwards
  // from a sprite standing on the bottom of the screen.
  std::int32_t x_ = 0;
  std::int32_t y_ = 0;
};
