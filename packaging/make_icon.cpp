// Build tool: makes a square menu icon from the protagonist's sprite, enlarged by a whole
// number so the pixel art stays sharp, and centred on a transparent background.
// Usage: quillmoor_icon_maker SPRITE.png SIZE OUTPUT.png
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kBitsPerPixel = 32;

std::uint32_t* pixelAt(SDL_Surface* surface, int x, int y) {
  auto* row =
      static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
  return reinterpret_cast<std::uint32_t*>(row) + x;
}

// Each sprite pixel becomes a factor x factor block, factor being the largest whole number
// that still fits; whatever the sprite does not cover stays fully transparent.
SDL_Surface* makeIcon(SDL_Surface* sprite, int size) {
  const int factor = size / std::max(sprite->w, sprite->h);
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormat(0, size, size, kBitsPerPixel, SDL_PIXELFORMAT_RGBA32);
  if (factor < 1 || icon == nullptr) {
    SDL_FreeSurface(icon);
    return nullptr;
  }
  SDL_FillRect(icon, nullptr, 0);
  const int left = (size - sprite->w * factor) / 2;
  const int top = (size - sprite->h * factor) / 2;
  for (int y = 0; y < sprite->h * factor; ++y) {
    for (int x = 0; x < sprite->w * factor; ++x) {
      *pixelAt(icon, left + x, top + y) = *pixelAt(sprite, x / factor, y / factor);
    }
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SPRITE.png SIZE OUTPUT.png\n", argv[0]);
    return 2;
  }
  const int size = std::atoi(argv[2]);
  SDL_Surface* loaded = IMG_Load(argv[1]);
  if (loaded == nullptr) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  SDL_Surface* sprite = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  SDL_Surface* icon = sprite != nullptr ? makeIcon(sprite, size) : nullptr;
  if (icon == nullptr) {
    std::fprintf(stderr, "cannot fit %s into a %d-pixel icon\n", argv[1], size);
    SDL_FreeSurface(sprite);
    return 1;
  }
  const int saved = IMG_SavePNG(icon, argv[3]);
  if (saved != 0) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[3], IMG_GetError());
  }
  SDL_FreeSurface(icon);
  SDL_FreeSurface(sprite);
  return saved == 0 ? 0 : 1;
}
