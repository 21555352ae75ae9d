// Heading, rule and line, lettered the same way on every screen that has them.
#include "headline.h"

#include "fonts.h"
#include "layoutconstants.h"
#include "ornament.h"
#include "palette.h"

namespace {

constexpr int kHeadingOutline = 3;
constexpr int kHeadingShadow = 6;
constexpr int kLineShadow = 2;

}  // namespace

// The outline colour is set even when the width is 0, so a caller needs to choose only the two
// sizes. The shadow's alpha of 150 lets some of the background show through.
TextStyle goldLettering(int outlineWidth, int shadowOffset) {
  TextStyle style(palette::kParchment);
  style.bottomColour = palette::kGold;
  style.outlineWidth = outlineWidth;
  style.outlineColour = palette::kInk;
  style.shadowOffset = shadowOffset;
  style.shadowColour = withAlpha(palette::kInk, 150);
  return style;
}

// Every vertical position comes from `headline` and nothing is measured, so changing a point size
// may mean moving the rule and the line too.
void paintHeadline(Canvas& canvas, const Headline& headline) {
  const int centreX = kScreenWidth / 2;
  const Font heading(kDisplayFontFile, headline.headingPointSize);
  drawText(canvas, heading, headline.heading, centreX, headline.headingTop, Align::kCentre,
           goldLettering(kHeadingOutline, kHeadingShadow));
  paintRule(canvas, centreX, headline.ruleY, headline.ruleHalfWidth);

  const Font line(kDisplayFontFile, headline.linePointSize);
  // The smaller line has its own style, with no gold at the bottom and no outline set, and a
  // shadow offset of 2 instead of 6.
  TextStyle lineStyle(palette::kParchment);
  lineStyle.shadowOffset = kLineShadow;
  lineStyle.shadowColour = withAlpha(palette::kInk, 165);
  drawText(canvas, line, headline.line, centreX, headline.lineTop, Align::kCentre, lineStyle);
}
