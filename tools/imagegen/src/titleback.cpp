// The title screen: the game's name over a moor at dusk, a keep on the far hills.
#include <vector>

#include "backgrounds.h"
#include "headline.h"
#include "layoutconstants.h"
#include "palette.h"
#include "prompt.h"
#include "scenery.h"

namespace {

constexpr std::uint32_t kStarSeed = 101;
constexpr int kHorizonY = 400;

const std::vector<Swell> kFarSwells = {{16, 540, 0.6}, {8, 230, 1.3}};
const std::vector<Swell> kMiddleSwells = {{22, 760, 2.1}, {7, 280, 0.2}};
const std::vector<Swell> kNearSwells = {{18, 980, 4.0}, {5, 330, 1.0}};

// A small keep with two towers, standing with its base on `groundY`.
void paintKeep(Canvas& canvas, int centreX, int groundY) {
  const Colour stone = palette::kKeep;
  const Colour window = withAlpha(palette::kDuskSkyHorizon, 230);
  canvas.fillRect(centreX - 30, groundY - 46, 60, 50, stone);  // hall
  canvas.fillRect(centreX - 46, groundY - 74, 20, 78, stone);  // left tower
  canvas.fillRect(centreX + 26, groundY - 66, 20, 70, stone);  // right tower
  // Battlements along the tops.
  for (int i = 0; i < 3; ++i) {
    canvas.fillRect(centreX - 46 + i * 8, groundY - 80, 5, 6, stone);
    canvas.fillRect(centreX + 26 + i * 8, groundY - 72, 5, 6, stone);
  }
  for (int i = 0; i < 7; ++i) {
    canvas.fillRect(centreX - 30 + i * 9, groundY - 52, 5, 6, stone);
  }
  // A pennant on the left tower and lit windows.
  canvas.fillRect(centreX - 37, groundY - 100, 2, 20, stone);
  canvas.fillPolygon({{centreX - 35.0, groundY - 100.0},
                      {centreX - 20.0, groundY - 95.0},
                      {centreX - 35.0, groundY - 90.0}},
                     stone);
  canvas.fillRect(centreX - 38, groundY - 58, 4, 7, window);
  canvas.fillRect(centreX + 34, groundY - 50, 4, 7, window);
  canvas.fillRect(centreX - 4, groundY - 30, 8, 12, window);
}

}  // namespace

Canvas paintTitleBack() {
  Canvas canvas(kScreenWidth, kScreenHeight, palette::kInk);
  paintSky(canvas, {palette::kDuskSkyTop, palette::kDuskSkyMiddle, palette::kDuskSkyHorizon},
           kHorizonY);
  paintStars(canvas, 170, 300, palette::kStar, kStarSeed);
  paintGlowingDisc(canvas, {884, 62}, 28, 96, palette::kMoon);

  paintHills(canvas, 372, kFarSwells, palette::kFarHills);
  const int keepX = 742;
  paintKeep(canvas, keepX, static_cast<int>(hillLineAt(keepX, 410, kMiddleSwells)) + 6);
  paintHills(canvas, 410, kMiddleSwells, palette::kMiddleHills);
  paintHills(canvas, 462, kNearSwells, palette::kNearHills);

  paintHeadline(canvas, {"Quillmoor", 124, 70, 246, 230, "Cross the moor, tile by tile", 24, 266});

  paintEnterPrompt(canvas, kScreenWidth / 2, 440, "Press", "to start");
  return canvas;
}
