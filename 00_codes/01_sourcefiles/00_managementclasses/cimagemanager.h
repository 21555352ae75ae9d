// Loads the game's six images once and draws them by index; the only holder of image handles.
#pragma once

#include <array>

enum ImageIndex : int {
  kImageTitleBack = 0,
  kImageConquestBack = 1,
  kImageTerminalBack = 2,
  kImageMoveArea = 3,
  kImageNotMoveArea = 4,
  kImageProtagonistFront = 5,
  kImageCount = 6,
};

// Every image in the game is drawn opaque: its alpha channel is ignored.
constexpr int kDrawOpaque = 0;

class CImageManager {
 public:
  CImageManager();

  // Loads all six images in table order. A file that fails keeps -1 and simply never
  // shows; the game runs on. Always 0.
  int load();
  // Draws image `index` with its top-left corner at screen pixel (x, y).
  void draw(int x, int y, int index, int transparencyFlag) const;

 private:
  std::array<int, kImageCount> handles_;
};
