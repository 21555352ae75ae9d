// PNG output through SDL2_image, which writes no time stamp or other varying chunk.
#include "pngfile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

bool writePng(const Canvas& canvas, const std::string& path, PngAlpha alpha) {
  // SDL2_image stores an RGB file for a surface without an alpha mask, RGBA otherwise.
  const bool keepAlpha = alpha == PngAlpha::kKeep;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, canvas.width(), canvas.height(), keepAlpha ? 32 : 24,
                                     keepAlpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
  if (surface == nullptr) {
    std::fprintf(stderr, "imagegen: cannot make a surface for %s: %s\n", path.c_str(),
                 SDL_GetError());
    return false;
  }
  auto* bytes = static_cast<Uint8*>(surface->pixels);
  const int bytesPerPixel = keepAlpha ? 4 : 3;
  for (int row = 0; row < canvas.height(); ++row) {
    for (int column = 0; column < canvas.width(); ++column) {
      const Colour pixel = canvas.at(column, row);
      Uint8* out = bytes + row * surface->pitch + column * bytesPerPixel;
      out[0] = pixel.r;
      out[1] = pixel.g;
      out[2] = pixel.b;
      if (keepAlpha) {
        out[3] = pixel.a;
      }
    }
  }
  const bool written = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!written) {
    std::fprintf(stderr, "imagegen: cannot write %s: %s\n", path.c_str(), IMG_GetError());
  }
  SDL_FreeSurface(surface);
  return written;
}
