// Colours for the image generator: one RGBA pixel and the blends the painters use.
#pragma once

#include <cstdint>

struct Colour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
};

// Written as 0xRRGGBB so the palette reads like any colour picker.
constexpr Colour hexColour(std::uint32_t rgb) {
  return Colour{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), 255};
}

// Straight blend of two colours channel by channel, alpha included; amount 0 gives `from`.
Colour mixColours(Colour from, Colour to, double amount);
Colour lighten(Colour colour, double amount);
Colour darken(Colour colour, double amount);
Colour withAlpha(Colour colour, std::uint8_t alpha);
