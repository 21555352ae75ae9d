// Frames: opaque drawing, PNG reading and writing with SDL2_image, and comparison.
#include "frame.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace e2e {

Frame::Frame(int frameWidth, int frameHeight, std::uint32_t fill)
    : width(frameWidth), height(frameHeight), pixels(frameWidth * frameHeight, fill) {}

void Frame::drawOpaque(const Frame& image, int x, int y) {
  for (int row = 0; row < image.height; ++row) {
    const int targetY = y + row;
    if (targetY < 0 || targetY >= height) {
      continue;
    }
    for (int column = 0; column < image.width; ++column) {
      const int targetX = x + column;
      if (targetX >= 0 && targetX < width) {
        at(targetX, targetY) = image.at(column, row);
      }
    }
  }
}

Frame Frame::cropped(const Region& region) const {
  Frame part(region.width, region.height);
  part.drawOpaque(*this, -region.x, -region.y);
  return part;
}

bool Frame::operator==(const Frame& other) const {
  return width == other.width && height == other.height && pixels == other.pixels;
}

namespace {
using SurfacePointer = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
}

Frame loadPng(const std::string& path) {
  SurfacePointer loaded(IMG_Load(path.c_str()), SDL_FreeSurface);
  if (!loaded) {
    throw std::runtime_error("cannot decode " + path + ": " + IMG_GetError());
  }
  SurfacePointer argb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0),
                      SDL_FreeSurface);
  if (!argb) {
    throw std::runtime_error("cannot convert " + path + ": " + SDL_GetError());
  }
  Frame frame(argb->w, argb->h);
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      frame.at(x, y) = row[x] & 0xFFFFFFu;
    }
  }
  return frame;
}

bool savePng(const Frame& frame, const std::string& path) {
  SurfacePointer surface(
      SDL_CreateRGBSurfaceWithFormat(0, frame.width, frame.height, 32, SDL_PIXELFORMAT_ARGB8888),
      SDL_FreeSurface);
  if (!surface) {
    return false;
  }
  for (int y = 0; y < frame.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                 y * surface->pitch);
    for (int x = 0; x < frame.width; ++x) {
      row[x] = 0xFF000000u | frame.at(x, y);
    }
  }
  return IMG_SavePNG(surface.get(), path.c_str()) == 0;
}

std::string FrameDifference::describe() const {
  if (mismatchedPixels < 0) {
    return "the frames differ in size";
  }
  if (mismatchedPixels == 0) {
    return "no pixel differs";
  }
  char text[200];
  std::snprintf(text, sizeof text,
                "%ld pixels differ, all within (%d, %d)-(%d, %d); first at (%d, %d): expected "
                "#%06X, got #%06X",
                mismatchedPixels, left, top, right, bottom, firstX, firstY, expected, got);
  return text;
}

FrameDifference compareFrames(const Frame& expected, const Frame& got) {
  FrameDifference difference;
  if (expected.width != got.width || expected.height != got.height) {
    difference.mismatchedPixels = -1;
    return difference;
  }
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (expected.at(x, y) != got.at(x, y)) {
        if (difference.mismatchedPixels++ == 0) {
          difference.firstX = x;
          difference.firstY = y;
          difference.expected = expected.at(x, y);
          difference.got = got.at(x, y);
          difference.left = difference.right = x;
          difference.top = y;
        }
        difference.left = std::min(difference.left, x);
        difference.right = std::max(difference.right, x);
        difference.bottom = y;
      }
    }
  }
  return difference;
}

std::string saveBoth(const Frame& expected, const Frame& got, const std::string& stem) {
  std::filesystem::create_directories(std::filesystem::path(stem).parent_path());
  savePng(expected, stem + "-expected.png");
  savePng(got, stem + "-got.png");
  return stem + "-{expected,got}.png";
}

}  // namespace e2e
