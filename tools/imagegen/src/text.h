// Lettering: draws a line of text from a TrueType font onto a Canvas.
#pragma once

#include <optional>
#include <string>

#include "canvas.h"

typedef struct _TTF_Font TTF_Font;

// One font file at one size (see fonts.h for the ones we use). A font that cannot be opened
// stops the generator: images with missing lettering must never be written.
class Font {
 public:
  Font(const std::string& file, int pointSize);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  TTF_Font* handle() const { return font_; }

 private:
  TTF_Font* font_;
};

enum class Align { kLeft, kCentre, kRight };

struct TextStyle {
  explicit TextStyle(Colour letters) : colour(letters) {}

  Colour colour;
  std::optional<Colour> bottomColour;  // set for letters that shade from top to bottom
  int outlineWidth = 0;                // pixels of outline around each letter, 0 for none
  Colour outlineColour;
  int shadowOffset = 0;  // pixels down and right, 0 for no shadow
  Colour shadowColour;
};

int textWidth(const Font& font, const std::string& text);
int textHeight(const Font& font);
// `x` is the left edge, the centre or the right edge as `align` says; `y` is the top of
// the line.
void drawText(Canvas& canvas, const Font& font, const std::string& text, int x, int y, Align align,
              const TextStyle& style);
