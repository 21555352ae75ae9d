// Keyboard keys drawn as little caps, to show the player which keys to press.
#pragma once

#include <string>

#include "canvas.h"
#include "text.h"

enum class Arrow { kUp, kDown, kLeft, kRight };

struct KeyRect {
  int x;
  int y;
  int w;
  int h;
};

void paintLabelledKey(Canvas& canvas, const KeyRect& key, const Font& font,
                      const std::string& label);
void paintArrowKey(Canvas& canvas, const KeyRect& key, Arrow arrow);
// Width a labelled key needs so its label has room on both sides.
int labelledKeyWidth(const Font& font, const std::string& label);
