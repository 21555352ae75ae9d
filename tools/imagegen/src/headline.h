// The big heading of the title and terminal screens: gold lettering, a rule and one line.
#pragma once

#include "canvas.h"
#include "text.h"

// Parchment shading to gold, with a drop shadow; an outline when `outlineWidth` > 0.
TextStyle goldLettering(int outlineWidth, int shadowOffset);

struct Headline {
  const char* heading;
  int headingPointSize;
  int headingTop;
  int ruleY;
  int ruleHalfWidth;
  const char* line;  // the smaller line under the rule
  int linePointSize;
  int lineTop;
};

// Centred across the screen.
void paintHeadline(Canvas& canvas, const Headline& headline);
