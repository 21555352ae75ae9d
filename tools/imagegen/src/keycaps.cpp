// Key caps with a label or an arrow; the cap's lip makes the face sit above the board.
#include "keycaps.h"

#include <vector>

#include "palette.h"

namespace {

constexpr double kCorner = 6;
constexpr int kLip = 4;            // height of the darker lower part of the cap
constexpr int kLabelPadding = 14;  // space left and right of a label

// A blank cap: light face, darker lower lip, dark rim.
void paintKeyCap(Canvas& canvas, const KeyRect& key) {
  canvas.fillRoundedRect(key.x - 1, key.y - 1, key.w + 2, key.h + 2, kCorner + 1, palette::kInk);
  canvas.fillRoundedRect(key.x, key.y, key.w, key.h, kCorner, palette::kKeyCapShadow);
  canvas.fillRoundedRect(key.x + 2, key.y + 1, key.w - 4, key.h - kLip - 1, kCorner - 1,
                         palette::kKeyCap);
}

}  // namespace

void paintLabelledKey(Canvas& canvas, const KeyRect& key, const Font& font,
                      const std::string& label) {
  paintKeyCap(canvas, key);
  const int faceHeight = key.h - kLip;
  const int top = key.y + (faceHeight - textHeight(font)) / 2;
  drawText(canvas, font, label, key.x + key.w / 2, top, Align::kCentre,
           TextStyle(palette::kKeyMark));
}

void paintArrowKey(Canvas& canvas, const KeyRect& key, Arrow arrow) {
  paintKeyCap(canvas, key);
  const double centreX = key.x + key.w / 2.0;
  const double centreY = key.y + (key.h - kLip) / 2.0;
  const double half = key.w * 0.2;
  // The triangle pointing up, turned for the other directions.
  const std::vector<Point> up = {{0, -half}, {half, half * 0.7}, {-half, half * 0.7}};
  std::vector<Point> outline;
  for (const Point& corner : up) {
    Point turned = corner;
    switch (arrow) {
      case Arrow::kUp:
        break;
      case Arrow::kDown:
        turned = {corner.x, -corner.y};
        break;
      case Arrow::kLeft:
        turned = {corner.y, corner.x};
        break;
      case Arrow::kRight:
        turned = {-corner.y, corner.x};
        break;
    }
    outline.push_back(Point{centreX + turned.x, centreY + turned.y});
  }
  canvas.fillPolygon(outline, palette::kKeyMark);
}

int labelledKeyWidth(const Font& font, const std::string& label) {
  return textWidth(font, label) + 2 * kLabelPadding;
}
