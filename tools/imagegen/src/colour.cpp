// Colour blends shared by every painter of the generator.
#include "colour.h"

#include <algorithm>
#include <cmath>

namespace {

// The subtraction is done in int, so blending downwards works: 200 towards 100 at 0.25 gives 175.
// Clamping the amount keeps the result between the two channels.
std::uint8_t mixChannel(std::uint8_t from, std::uint8_t to, double amount) {
  const double value = from + (to - from) * std::clamp(amount, 0.0, 1.0);
  return static_cast<std::uint8_t>(std::lround(value));
}

}  // namespace

Colour mixColours(Colour from, Colour to, double amount) {
  return Colour{mixChannel(from.r, to.r, amount), mixChannel(from.g, to.g, amount),
                mixChannel(from.b, to.b, amount), mixChannel(from.a, to.a, amount)};
}

Colour lighten(Colour colour, double amount) {
  // White carries the colour's own alpha, so lightening leaves transparency unchanged; darken does
  // the same with black.
  return mixColours(colour, Colour{255, 255, 255, colour.a}, amount);
}

Colour darken(Colour colour, double amount) {
  return mixColours(colour, Colour{0, 0, 0, colour.a}, amount);
}

Colour withAlpha(Colour colour, std::uint8_t alpha) {
  colour.a = alpha;
  return colour;
}
