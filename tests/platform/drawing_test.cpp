// Drawing on the real SDL layer, read back pixel for pixel: clearing, placing, clipping,
// opaque and blended images, and handles that draw nothing.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "started_platform.h"

namespace platform::testing {
namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

Picture blackScreen() {
  return {kScreenWidth, kScreenHeight,
          std::vector<std::uint32_t>(kScreenWidth * kScreenHeight, kOpaqueBlack)};
}

// A small picture whose every pixel differs, so a shift, a flip or a stretch shows.
Picture distinctPixels(int width, int height) {
  Picture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.pixels.push_back(0xFF000000 | (x * 40 + 20) << 16 | (y * 40 + 20) << 8 | 0x80);
    }
  }
  return picture;
}

// What an opaque draw must leave: the picture's colours, fully opaque, clipped to the screen.
void paintOpaque(Picture& screen, const Picture& picture, int left, int top) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int sx = left + x;
      const int sy = top + y;
      if (sx >= 0 && sx < screen.width && sy >= 0 && sy < screen.height) {
        screen.pixels[sy * screen.width + sx] = 0xFF000000 | picture.at(x, y);
      }
    }
  }
}

using Drawing = StartedPlatform;

TEST_F(Drawing, ClearingMakesTheWholeBackBufferOpaqueBlack) {
  Picture white{kScreenWidth, kScreenHeight,
                std::vector<std::uint32_t>(kScreenWidth * kScreenHeight, 0xFFFFFFFF)};
  writePng(fixture("white.png"), white);
  const int handle = loadImage(fixture("white.png").c_str());
  ASSERT_GE(handle, 0);
  drawImage(0, 0, handle, 0);
  clearScreen();
  EXPECT_TRUE(framesEqual(blackScreen(), readBackBuffer()));
}

TEST_F(Drawing, ImagesLandPixelForPixelAndAreClippedAtEveryEdge) {
  const Picture picture = distinctPixels(4, 3);
  writePng(fixture("distinct.png"), picture);
  const int handle = loadImage(fixture("distinct.png").c_str());
  ASSERT_GE(handle, 0);
  struct Position {
    int x;
    int y;
  };
  const Position positions[] = {
      {100, 50},  {0, 0},   {-2, 0},  {0, -1},  {958, 200}, {300, 538},
      {957, 537}, {-3, -2}, {960, 0}, {0, 540}, {-4, -3},   {-100000, 100000},
  };
  for (const Position p : positions) {
    clearScreen();
    drawImage(p.x, p.y, handle, 0);
    Picture expected = blackScreen();
    paintOpaque(expected, picture, p.x, p.y);
    EXPECT_TRUE(framesEqual(expected, readBackBuffer()))
        << "drawn at (" << p.x << ", " << p.y << ")";
  }
}

TEST_F(Drawing, LaterDrawsCoverEarlierOnes) {
  const Picture first = distinctPixels(5, 5);
  Picture second{2, 2, std::vector<std::uint32_t>(4, 0xFF00FF00)};
  writePng(fixture("first.png"), first);
  writePng(fixture("second.png"), second);
  const int firstHandle = loadImage(fixture("first.png").c_str());
  const int secondHandle = loadImage(fixture("second.png").c_str());
  ASSERT_GE(firstHandle, 0);
  ASSERT_GE(secondHandle, 0);
  EXPECT_NE(firstHandle, secondHandle);
  clearScreen();
  drawImage(10, 10, firstHandle, 0);
  drawImage(12, 12, secondHandle, 0);
  Picture expected = blackScreen();
  paintOpaque(expected, first, 10, 10);
  paintOpaque(expected, second, 12, 12);
  EXPECT_TRUE(framesEqual(expected, readBackBuffer()));
}

// Draws `sprite` at (2, 2) with `flag` over an opaque 8 x 8 red picture and reads the
// screen back.
Picture drawOverRed(const Picture& sprite, int flag, const std::filesystem::path& backgroundPng,
                    const std::filesystem::path& spritePng) {
  writePng(backgroundPng, Picture{8, 8, std::vector<std::uint32_t>(64, 0xFFC00000)});
  writePng(spritePng, sprite);
  const int backgroundHandle = loadImage(backgroundPng.c_str());
  const int spriteHandle = loadImage(spritePng.c_str());
  EXPECT_GE(backgroundHandle, 0);
  EXPECT_GE(spriteHandle, 0);
  clearScreen();
  drawImage(0, 0, backgroundHandle, 0);
  drawImage(2, 2, spriteHandle, flag);
  return readBackBuffer();
}

// The protagonist's sprite has transparent pixels, yet the game draws it opaque: what shows
// there is the colour stored in the file, covering the grid beneath.
TEST_F(Drawing, FlagZeroDrawsTheStoredColourOfTransparentPixels) {
  const Picture got = drawOverRed(Picture{3, 1, {0x0010C020, 0x80405060, 0xFF0000FF}}, 0,
                                  fixture("background.png"), fixture("sprite.png"));
  const std::uint32_t expected[] = {0xFF10C020, 0xFF405060, 0xFF0000FF};
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(got.at(2 + x, 2), expected[x])
        << std::hex << "opaque sprite pixel " << x << ": expected 0x" << expected[x] << ", got 0x"
        << got.at(2 + x, 2);
  }
}

TEST_F(Drawing, NonZeroFlagBlendsByAlpha) {
  const Picture got = drawOverRed(Picture{2, 1, {0x0010C020, 0xFF0000FF}}, 1,
                                  fixture("background.png"), fixture("sprite.png"));
  EXPECT_EQ(got.at(2, 2), 0xFFC00000u) << std::hex << "transparent pixel: got 0x" << got.at(2, 2);
  EXPECT_EQ(got.at(3, 2), 0xFF0000FFu) << std::hex << "opaque pixel: got 0x" << got.at(3, 2);
}

TEST_F(Drawing, InvalidHandlesDrawNothing) {
  const Picture picture = distinctPixels(4, 4);
  writePng(fixture("picture.png"), picture);
  const int handle = loadImage(fixture("picture.png").c_str());
  ASSERT_GE(handle, 0);
  clearScreen();
  for (int invalid : {-1, handle + 1, 1000, -1000}) {
    drawImage(0, 0, invalid, 0);
  }
  EXPECT_TRUE(framesEqual(blackScreen(), readBackBuffer()));
}

TEST_F(Drawing, HandlesFromAnEarlierStartAreGoneAfterStop) {
  const Picture picture = distinctPixels(4, 4);
  writePng(fixture("picture.png"), picture);
  const int handle = loadImage(fixture("picture.png").c_str());
  ASSERT_GE(handle, 0);
  stop();
  ASSERT_EQ(start(), 0);
  drawToBackBuffer();
  clearScreen();
  drawImage(0, 0, handle, 0);
  EXPECT_TRUE(framesEqual(blackScreen(), readBackBuffer()));
}

}  // namespace
}  // namespace platform::testing
