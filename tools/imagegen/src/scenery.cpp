// Sky, stars, moon, sun and hills, all from a few numbers so the screens stay easy to retune.
#include "scenery.h"

#include <cmath>
#include <utility>

#include "noise.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Where between the top and the horizon the sky's middle colour is strongest.
constexpr double kSkyMiddleAt = 0.55;
constexpr int kHaloRings = 24;

}  // namespace

void paintSky(Canvas& canvas, const SkyColours& sky, int horizonY) {
  const int middleY = static_cast<int>(horizonY * kSkyMiddleAt);
  canvas.verticalGradient(0, 0, canvas.width(), middleY, sky.top, sky.middle);
  canvas.verticalGradient(0, middleY, canvas.width(), horizonY - middleY, sky.middle, sky.horizon);
  canvas.fillRect(0, horizonY, canvas.width(), canvas.height() - horizonY, sky.horizon);
}

void paintStars(Canvas& canvas, int count, int lowestY, Colour colour, std::uint32_t seed) {
  for (int i = 0; i < count; ++i) {
    const int x = static_cast<int>(hashNoise(i, 0, seed) * canvas.width());
    const int y = static_cast<int>(hashNoise(i, 1, seed) * lowestY);
    // Stars fade as they near the glow of the horizon.
    const double fade = 1.0 - static_cast<double>(y) / lowestY;
    const double brightness = (0.35 + 0.65 * hashNoise(i, 2, seed)) * fade;
    canvas.blend(x, y, colour, brightness);
    if (hashNoise(i, 3, seed) > 0.88) {
      // A few bright ones get a small cross.
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        canvas.blend(x + dx, y + dy, colour, brightness * 0.5);
      }
    }
  }
}

void paintGlowingDisc(Canvas& canvas, Point centre, double radius, double haloRadius,
                      Colour colour) {
  for (int ring = kHaloRings; ring >= 1; --ring) {
    const double ringRadius = radius + (haloRadius - radius) * ring / kHaloRings;
    canvas.fillCircle(centre.x, centre.y, ringRadius, withAlpha(colour, 6));
  }
  canvas.fillCircle(centre.x, centre.y, radius, colour);
}

double hillLineAt(double x, double baseY, const std::vector<Swell>& swells) {
  double y = baseY;
  for (const Swell& swell : swells) {
    y -= swell.height * std::sin(2 * kPi * x / swell.wavelength + swell.phase);
  }
  return y;
}

void paintHills(Canvas& canvas, double baseY, const std::vector<Swell>& swells, Colour colour) {
  std::vector<Point> outline;
  constexpr int kStep = 4;
  for (int x = 0; x <= canvas.width(); x += kStep) {
    outline.push_back(Point{static_cast<double>(x), hillLineAt(x, baseY, swells)});
  }
  outline.push_back(
      Point{static_cast<double>(canvas.width()), static_cast<double>(canvas.height())});
  outline.push_back(Point{0, static_cast<double>(canvas.height())});
  canvas.fillPolygon(outline, colour);
}
