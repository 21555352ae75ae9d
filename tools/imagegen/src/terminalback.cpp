// The terminal screen: dawn over the moor, a banner planted on the hill, the round closed.
#include <vector>

#include "backgrounds.h"
#include "headline.h"
#include "layoutconstants.h"
#include "palette.h"
#include "prompt.h"
#include "scenery.h"

namespace {

// Builds the whole screen on one canvas from back to front, so each layer hides part of those
// before it. The sky, stars and sun come first, then the hills with the banner between the middle
// and near ranges. The headline and the prompt go last, on top of the landscape.
constexpr std::uint32_t kStarSeed = 202;
constexpr int kHorizonY = 410;

// Each entry is height, wavelength, phase. The heights add up to 21, so the far line around 384
// stays between 363 and 405, above the horizon at 410.
const std::vector<Swell> kFarSwells = {{14, 610, 2.4}, {7, 250, 0.9}};
const std::vector<Swell> kMiddleSwells = {{20, 820, 0.4}, {6, 300, 2.2}};
const std::vector<Swell> kNearSwells = {{26, 1100, 1.2}, {5, 360, 3.1}};

// A banner on a pole whose foot stands at (footX, footY), flying to the right.
void paintBanner(Canvas& canvas, int footX, int footY) {
  constexpr int kPoleHeight = 96;
  const double top = footY - kPoleHeight;
  canvas.drawLine({footX + 0.0, footY + 0.0}, {footX + 0.0, top}, 4, palette::kBannerPole);
  canvas.fillCircle(footX, top - 2, 4, palette::kGold);
  // The cloth ripples: its lower edge follows a gentle curve.
  canvas.fillPolygon({{footX + 2.0, top + 4},
                      {footX + 34.0, top + 10},
                      {footX + 64.0, top + 4},
                      {footX + 54.0, top + 22},
                      {footX + 64.0, top + 42},
                      {footX + 34.0, top + 46},
                      {footX + 2.0, top + 40}},
                     palette::kBanner);
  // A gold stripe over the cloth; its right end slants with the notch so it does not stick out.
  canvas.fillPolygon({{footX + 2.0, top + 26},
                      {footX + 34.0, top + 30},
                      {footX + 56.0, top + 26},
                      {footX + 58.0, top + 31},
                      {footX + 34.0, top + 35},
                      {footX + 2.0, top + 31}},
                     palette::kGold);
}

}  // namespace

Canvas paintTerminalBack() {
  Canvas canvas(kScreenWidth, kScreenHeight, palette::kInk);
  paintSky(canvas, {palette::kDawnSkyTop, palette::kDawnSkyMiddle, palette::kDawnSkyHorizon},
           kHorizonY);
  paintStars(canvas, 70, 170, palette::kStar, kStarSeed);
  // The disc reaches down to 438, so the hills painted next cover its lower part.
  paintGlowingDisc(canvas, {236, 392}, 46, 190, palette::kSun);

  paintHills(canvas, 384, kFarSwells, palette::kDawnFarHills);
  paintHills(canvas, 424, kMiddleSwells, palette::kDawnMiddleHills);
  const int bannerX = 846;
  // Uses the same base and swells as the near hills below, and must change with them. The line
  // here is about 486.6, so the foot lands at 490 and the hill painted afterwards buries it.
  paintBanner(canvas, bannerX, static_cast<int>(hillLineAt(bannerX, 476, kNearSwells)) + 4);
  paintHills(canvas, 476, kNearSwells, palette::kDawnNearHills);

  paintHeadline(canvas,
                {"Round Complete", 86, 78, 210, 250, "The banner flies over the moor.", 26, 232});

  paintEnterPrompt(canvas, kScreenWidth / 2, 448, "Press", "to return to the title");
  return canvas;
}
