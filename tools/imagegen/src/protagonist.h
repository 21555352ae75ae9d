// The protagonist seen from the front, as a 60 x 60 sprite with an alpha channel.
#pragma once

#include "canvas.h"

// Pixels around the figure are transparent and keep the colour of `moveArea` at the same
// place, so the sprite drawn opaque over an open cell looks cut out.
Canvas paintProtagonist(const Canvas& moveArea);
