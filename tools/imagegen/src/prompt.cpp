// An "Enter" prompt on a dark plate, so it reads over any landscape.
#include "prompt.h"

#include "fonts.h"
#include "keycaps.h"
#include "palette.h"
#include "text.h"

namespace {

// Draws one sentence with a key cap set into it, on a bordered plate. Both texts and the cap are
// measured first, because the plate's size and the starting x depend on the whole line's width.
// Painting then goes back to front, with x moving right past each piece.
constexpr int kPromptPointSize = 28;
constexpr int kKeyPointSize = 18;
constexpr int kKeyHeight = 40;
constexpr int kGap = 14;  // between the words and the key
constexpr int kPlatePadding = 26;
constexpr int kPlateHeight = 64;
constexpr int kPlateBorder = 2;

}  // namespace

void paintEnterPrompt(Canvas& canvas, int centreX, int top, const std::string& before,
                      const std::string& after) {
  const Font words(kLabelFontFile, kPromptPointSize);
  const Font keyLabel(kLabelFontFile, kKeyPointSize);
  const std::string keyName = "Enter";
  const int keyWidth = labelledKeyWidth(keyLabel, keyName);
  const int lineWidth = textWidth(words, before) + kGap + keyWidth + kGap + textWidth(words, after);

  const int plateWidth = lineWidth + 2 * kPlatePadding;
  const int plateLeft = centreX - plateWidth / 2;
  canvas.fillRoundedRect(plateLeft, top, plateWidth, kPlateHeight, 14,
                         withAlpha(palette::kGold, 200));
  // Inset by the border on each side, 64 - 4 = 60 high, which leaves a 2-pixel gold rim; the
  // radius shrinks by the same 2.
  canvas.fillRoundedRect(plateLeft + kPlateBorder, top + kPlateBorder,
                         plateWidth - 2 * kPlateBorder, kPlateHeight - 2 * kPlateBorder, 12,
                         withAlpha(palette::kInk, 215));

  const int middleY = top + kPlateHeight / 2;
  const int wordsTop = middleY - textHeight(words) / 2;
  const TextStyle style(palette::kParchment);
  int x = centreX - lineWidth / 2;
  drawText(canvas, words, before, x, wordsTop, Align::kLeft, style);
  x += textWidth(words, before) + kGap;
  // The 2 is half the cap's 4-pixel lip: the cap starts at top + 14, so its 36-pixel face centres
  // on top + 32, level with the words.
  paintLabelledKey(canvas, KeyRect{x, middleY - kKeyHeight / 2 + 2, keyWidth, kKeyHeight}, keyLabel,
                   keyName);
  x += keyWidth + kGap;
  drawText(canvas, words, after, x, wordsTop, Align::kLeft, style);
}
