// The heading rule: tapering gold lines either side of a small diamond.
#include "ornament.h"

#include "palette.h"

void paintRule(Canvas& canvas, int centreX, int y, int halfWidth) {
  constexpr double kDiamond = 7;
  constexpr double kGapToDiamond = 6;
  const double inner = kDiamond + kGapToDiamond;
  for (const int side : {-1, 1}) {
    // Each arm is a long thin wedge, thickest next to the diamond.
    canvas.fillPolygon({{centreX + side * inner, y - 1.5},
                        {centreX + side * static_cast<double>(halfWidth), y + 0.0},
                        {centreX + side * inner, y + 1.5}},
                       palette::kGold);
  }
  canvas.fillPolygon({{centreX + 0.0, y - kDiamond},
                      {centreX + kDiamond, y + 0.0},
                      {centreX + 0.0, y + kDiamond},
                      {centreX - kDiamond, y + 0.0}},
                     palette::kGold);
  canvas.fillCircle(centreX, y, 2.2, palette::kGoldDeep);
}
