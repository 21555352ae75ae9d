// A steady frame on the real SDL layer asks the heap for nothing from the layer's own code:
// events, the keyboard, clearing, a conquest frame's 74 draws (each one kept for showing the
// frame again) and presenting. This program replaces the global operator new to count the
// C++ allocations made between two markers (SDL's own, made with malloc, are not counted;
// a GL driver's C++ compiler would be, and makes none in a steady frame).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/platform.h"
#include "started_platform.h"

namespace {

bool counting = false;
std::size_t allocations = 0;

}  // namespace

// Every form of new and delete that a library may call goes through malloc and free here, so
// that what one form allocates any other may free (the GL driver's compiler mixes them).
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  if (counting) {
    ++allocations;
  }
  return std::malloc(size == 0 ? 1 : size);
}

void* operator new(std::size_t size) {
  if (void* memory = operator new(size, std::nothrow)) {
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept {
  std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t& /*tag*/) noexcept {
  std::free(memory);
}

namespace platform::testing {
namespace {

// The conquest screen's draws: the background, the 9 x 8 grid and the protagonist.
void drawConquestFrame(int background, int cell, int protagonist) {
  KeySnapshot keys;
  ASSERT_EQ(pumpEvents(), 0);
  readKeyboard(keys);
  clearScreen();
  drawImage(0, 0, background, 0);
  for (int row = 0; row < 9; ++row) {
    for (int column = 0; column < 8; ++column) {
      drawImage(180 + column * 60, row * 60, cell, 0);
    }
  }
  drawImage(360, 0, protagonist, 1);
  presentFrame();
}

using SteadyFrame = StartedPlatform;

TEST_F(SteadyFrame, AsksTheHeapForNothing) {
  writePng(fixture("background.png"),
           {kScreenWidth, kScreenHeight,
            std::vector<std::uint32_t>(kScreenWidth * kScreenHeight, 0xFF223344)});
  writePng(fixture("tile.png"), {60, 60, std::vector<std::uint32_t>(60 * 60, 0xFF556677)});
  const int background = loadImage(fixture("background.png").c_str());
  const int tile = loadImage(fixture("tile.png").c_str());
  ASSERT_GE(background, 0);
  ASSERT_GE(tile, 0);
  // Long enough for the layer to have timed its first presents and settled its pacing.
  for (int frame = 0; frame < 30; ++frame) {
    drawConquestFrame(background, tile, tile);
  }
  allocations = 0;
  counting = true;
  for (int frame = 0; frame < 30; ++frame) {
    drawConquestFrame(background, tile, tile);
  }
  counting = false;
  EXPECT_EQ(allocations, 0u) << "allocations in 30 steady frames";
}

}  // namespace
}  // namespace platform::testing
