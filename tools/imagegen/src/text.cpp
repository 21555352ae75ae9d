// Text through SDL2_ttf: each glyph run is rendered as a coverage mask, then blended in
// the wanted colour so outline, shadow and letters share one code path.
#include "text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Blends the colour wherever the mask (white text with alpha) has coverage, shading from
// `colour` at the mask's top row to `bottomColour` at its last.
void blendMask(Canvas& canvas, SDL_Surface* mask, int left, int top, Colour colour,
               Colour bottomColour) {
  SDL_Surface* pixels = SDL_ConvertSurfaceFormat(mask, SDL_PIXELFORMAT_RGBA32, 0);
  if (pixels == nullptr) {
    return;
  }
  const auto* bytes = static_cast<const Uint8*>(pixels->pixels);
  for (int row = 0; row < pixels->h; ++row) {
    const double depth = pixels->h > 1 ? static_cast<double>(row) / (pixels->h - 1) : 0.0;
    const Colour rowColour = mixColours(colour, bottomColour, depth);
    for (int column = 0; column < pixels->w; ++column) {
      const Uint8 alpha = bytes[row * pixels->pitch + column * 4 + 3];
      if (alpha != 0) {
        canvas.blend(left + column, top + row, rowColour, alpha / 255.0);
      }
    }
  }
  SDL_FreeSurface(pixels);
}

void drawMask(Canvas& canvas, const Font& font, const std::string& text, int left, int top,
              int outlineWidth, Colour colour, Colour bottomColour) {
  TTF_SetFontOutline(font.handle(), outlineWidth);
  SDL_Surface* mask =
      TTF_RenderUTF8_Blended(font.handle(), text.c_str(), SDL_Color{255, 255, 255, 255});
  TTF_SetFontOutline(font.handle(), 0);
  if (mask == nullptr) {
    return;
  }
  // An outlined render is larger by the outline on every side.
  blendMask(canvas, mask, left - outlineWidth, top - outlineWidth, colour, bottomColour);
  SDL_FreeSurface(mask);
}

}  // namespace

Font::Font(const std::string& file, int pointSize) : font_(TTF_OpenFont(file.c_str(), pointSize)) {
  if (font_ == nullptr) {
    std::fprintf(stderr, "imagegen: cannot open font %s: %s\n", file.c_str(), TTF_GetError());
    std::exit(1);
  }
}

Font::~Font() {
  if (font_ != nullptr) {
    TTF_CloseFont(font_);
  }
}

int textWidth(const Font& font, const std::string& text) {
  int width = 0;
  int height = 0;
  TTF_SizeUTF8(font.handle(), text.c_str(), &width, &height);
  return width;
}

int textHeight(const Font& font) {
  return TTF_FontHeight(font.handle());
}

void drawText(Canvas& canvas, const Font& font, const std::string& text, int x, int y, Align align,
              const TextStyle& style) {
  const int width = textWidth(font, text);
  const int left = align == Align::kLeft ? x : align == Align::kCentre ? x - width / 2 : x - width;
  if (style.shadowOffset != 0) {
    drawMask(canvas, font, text, left + style.shadowOffset, y + style.shadowOffset,
             style.outlineWidth, style.shadowColour, style.shadowColour);
  }
  if (style.outlineWidth != 0) {
    drawMask(canvas, font, text, left, y, style.outlineWidth, style.outlineColour,
             style.outlineColour);
  }
  drawMask(canvas, font, text, left, y, 0, style.colour, style.bottomColour.value_or(style.colour));
}
