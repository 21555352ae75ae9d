// The protagonist: pixel art on a 30 x 30 grid, each art pixel drawn as a 2 x 2 block.
#include "protagonist.h"

#include <array>

#include "layoutconstants.h"
#include "palette.h"

namespace {

constexpr int kArtSize = 30;
constexpr int kArtScale = kTileSize / kArtSize;

// The shadow at the figure's feet: an ellipse of darkened grass, in sprite pixels.
constexpr double kShadowCentreX = 30;
constexpr double kShadowCentreY = 56;
constexpr double kShadowRadiusX = 15;
constexpr double kShadowRadiusY = 2.2;
constexpr double kShadowDarkening = 0.3;

// A wanderer in a feathered hat and a red cloak over a blue tunic. Each letter is an ink
// from kInks below; '.' is transparent.
// clang-format off
constexpr std::array<const char*, kArtSize> kArt = {
    ".........................KK...",
    "........................KFFK..",
    "...........KKKKKKKK....KFFfK..",
    ".........KKPPPPPPPPKK.KFFfK...",
    "........KpPPPPPPPPPPpKFffK....",
    "........KpPPPPPPPPPPpKfKK.....",
    "........KYYYYYYYYYYYYK........",
    "...KKKKKKPPPPPPPPPPPPKKKKKK...",
    "..KPPPPPPPPPPPPPPPPPPPPPPPPK..",
    "...KKKKKKHHHHHHHHHHHHKKKKKK...",
    "........KHHHHHHHHHHHHK........",
    "........KHSSSSHHSSSSHK........",
    "........KSSKSSSSSSKSSK........",
    "........KSSKSSSSSSKSSK........",
    "........KScSSSSSSSScSK........",
    "........KSSSSSmmSSSSSK........",
    ".........KKSSSSSSSSKK.........",
    "......KKRRRKKSSSSKKRRRKK......",
    ".....KRRRRRRKBBBBKRRRRRRK.....",
    ".....KRrRRRRKBBBBKRRRRrRK.....",
    "....KRRrRRRKbBBBBbKRRRrRRK....",
    "....KSSKRRRKYYYYYYKRRRKSSK....",
    "....KSSKRRRKBBBBBBKRRRKSSK....",
    ".....KKRRRRKbBBBBbKRRRRKK.....",
    ".....KRRRRRKbBBBBbKRRRRRK.....",
    ".....KKKKKKKKKKKKKKKKKKKK.....",
    "..........KNNK..KNNK..........",
    ".........KNNNK..KNNNK.........",
    ".........KKKKK..KKKKK.........",
    "..............................",
};
// clang-format on

bool underShadow(int column, int row) {
  const double dx = (column + 0.5 - kShadowCentreX) / kShadowRadiusX;
  const double dy = (row + 0.5 - kShadowCentreY) / kShadowRadiusY;
  return dx * dx + dy * dy <= 1.0;
}

struct Ink {
  char letter;
  Colour colour;
};

constexpr Ink kInks[] = {
    {'K', palette::kOutline},    {'S', palette::kSkin},       {'c', palette::kBlush},
    {'m', palette::kMouth},      {'H', palette::kHair},       {'P', palette::kHat},
    {'p', palette::kHatShade},   {'Y', palette::kHatBand},    {'F', palette::kQuill},
    {'f', palette::kQuillShade}, {'R', palette::kCloak},      {'r', palette::kCloakShade},
    {'B', palette::kTunic},      {'b', palette::kTunicShade}, {'N', palette::kBoots},
};

// Returns false for a letter with no ink: a transparent pixel.
bool colourForLetter(char letter, Colour& colour) {
  for (const Ink& ink : kInks) {
    if (ink.letter == letter) {
      colour = ink.colour;
      return true;
    }
  }
  return false;
}

}  // namespace

Canvas paintProtagonist(const Canvas& moveArea) {
  Canvas sprite(kTileSize, kTileSize, Colour{0, 0, 0, 0});
  for (int row = 0; row < kTileSize; ++row) {
    for (int column = 0; column < kTileSize; ++column) {
      Colour colour;
      if (colourForLetter(kArt[row / kArtScale][column / kArtScale], colour)) {
        sprite.set(column, row, colour);
      } else if (underShadow(column, row)) {
        // Opaque: on an open cell it reads as shade on the grass beneath.
        sprite.set(column, row, darken(moveArea.at(column, row), kShadowDarkening));
      } else {
        sprite.set(column, row, withAlpha(moveArea.at(column, row), 0));
      }
    }
  }
  return sprite;
}
