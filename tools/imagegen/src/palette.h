// Every colour of the six images, by what it paints: change one here and remake them.
#pragma once

#include "colour.h"

namespace palette {

// Lettering shared by all screens.
constexpr Colour kParchment = hexColour(0xF6E9C8);
constexpr Colour kInk = hexColour(0x17121F);
constexpr Colour kGold = hexColour(0xE0B65A);
constexpr Colour kGoldDeep = hexColour(0x8C6526);

// Title screen: the moor at dusk.
constexpr Colour kDuskSkyTop = hexColour(0x141735);
constexpr Colour kDuskSkyMiddle = hexColour(0x4A2F66);
constexpr Colour kDuskSkyHorizon = hexColour(0xE48A5C);
constexpr Colour kMoon = hexColour(0xFBF1D3);
constexpr Colour kStar = hexColour(0xFFF8E4);
constexpr Colour kFarHills = hexColour(0x5B3F6E);
constexpr Colour kMiddleHills = hexColour(0x33304F);
constexpr Colour kNearHills = hexColour(0x1C2630);
constexpr Colour kKeep = hexColour(0x26223A);

// Terminal screen: dawn over the won moor.
constexpr Colour kDawnSkyTop = hexColour(0x22305E);
constexpr Colour kDawnSkyMiddle = hexColour(0xB5668A);
constexpr Colour kDawnSkyHorizon = hexColour(0xFFC977);
constexpr Colour kSun = hexColour(0xFFE9A8);
constexpr Colour kDawnFarHills = hexColour(0x8E5E7E);
constexpr Colour kDawnMiddleHills = hexColour(0x4E4466);
constexpr Colour kDawnNearHills = hexColour(0x232B3A);
constexpr Colour kBanner = hexColour(0xC23B3F);
constexpr Colour kBannerPole = hexColour(0x3A2A22);

// Conquest screen around the grid.
constexpr Colour kBoardTop = hexColour(0x1F2A33);
constexpr Colour kBoardBottom = hexColour(0x141B22);
constexpr Colour kPanel = hexColour(0x2A3540);
constexpr Colour kPanelEdge = kGoldDeep;
constexpr Colour kGridFrame = hexColour(0xB68A3E);
constexpr Colour kKeyCap = hexColour(0xECE3CC);
constexpr Colour kKeyCapShadow = hexColour(0x9C9078);
constexpr Colour kKeyMark = kInk;
constexpr Colour kSoftText = hexColour(0xC9C2AE);

// Grid cells.
constexpr Colour kGrass = hexColour(0x6DA84E);
constexpr Colour kGrassBlade = hexColour(0x4F8A3A);
constexpr Colour kGrassLight = hexColour(0x9BCB6A);
constexpr Colour kGridLine = hexColour(0x2E4A25);
constexpr Colour kRock = hexColour(0x6A6470);
constexpr Colour kRockMortar = hexColour(0x2B2730);
constexpr Colour kRockLight = hexColour(0x9A94A0);
constexpr Colour kRockDark = hexColour(0x48434E);

// The protagonist: a wanderer in a red cloak and a feathered hat.
constexpr Colour kOutline = hexColour(0x1A1420);
constexpr Colour kSkin = hexColour(0xF3CBA2);
constexpr Colour kBlush = hexColour(0xE79A8C);
constexpr Colour kMouth = hexColour(0x9E3A3A);
constexpr Colour kHair = hexColour(0x7A4528);
constexpr Colour kHat = hexColour(0x5B3F8C);
constexpr Colour kHatShade = hexColour(0x3E2A66);
constexpr Colour kHatBand = kGold;
constexpr Colour kQuill = hexColour(0xFBF7EC);
constexpr Colour kQuillShade = hexColour(0xC9C0AA);
constexpr Colour kCloak = hexColour(0xC0343C);
constexpr Colour kCloakShade = hexColour(0x86222D);
constexpr Colour kTunic = hexColour(0x3D6FB6);
constexpr Colour kTunicShade = hexColour(0x2A4F86);
constexpr Colour kBelt = kGold;
constexpr Colour kBoots = hexColour(0x4B2F22);

}  // namespace palette
