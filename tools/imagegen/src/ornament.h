// A thin gold rule with a diamond in its middle, used under headings.
#pragma once

#include "canvas.h"

void paintRule(Canvas& canvas, int centreX, int y, int halfWidth);
