// The line that tells the player to press Enter, with the key drawn in the sentence.
#pragma once

#include <string>

#include "canvas.h"

// Draws "<before> [Enter] <after>" centred on `centreX` with its plate's top at `top`.
void paintEnterPrompt(Canvas& canvas, int centreX, int top, const std::string& before,
                      const std::string& after);
