// The two grid cells: open moor the protagonist may cross, and rock that blocks the way.
#pragma once

#include "canvas.h"

Canvas paintMoveArea();
Canvas paintNotMoveArea();
