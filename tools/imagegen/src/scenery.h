// Landscape pieces shared by the title and terminal screens: sky, stars, moon or sun, hills.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

struct SkyColours {
  Colour top;
  Colour middle;
  Colour horizon;
};

// One sine wave of a hill line's shape.
struct Swell {
  double height;
  double wavelength;
  double phase;
};

// Sky from the top of the canvas down to `horizonY`, the horizon colour below it.
void paintSky(Canvas& canvas, const SkyColours& sky, int horizonY);
void paintStars(Canvas& canvas, int count, int lowestY, Colour colour, std::uint32_t seed);
// A bright disc in a soft halo of `haloRadius`.
void paintGlowingDisc(Canvas& canvas, Point centre, double radius, double haloRadius,
                      Colour colour);
// Fills everything below a rolling line at `baseY` with `colour`.
void paintHills(Canvas& canvas, double baseY, const std::vector<Swell>& swells, Colour colour);
// The height of that same rolling line at `x`, to stand things on a hill.
double hillLineAt(double x, double baseY, const std::vector<Swell>& swells);
