// The three full-screen backgrounds, one per scene.
#pragma once

#include "canvas.h"

Canvas paintTitleBack();
// The conquest screen shows the two cells in its legend, so it takes them as painted.
Canvas paintConquestBack(const Canvas& moveArea, const Canvas& notMoveArea);
Canvas paintTerminalBack();
