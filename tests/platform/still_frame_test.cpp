// A frame on the real SDL layer that draws just what the window shows is neither drawn nor
// presented; a frame that differs is, and so is the first frame after anything that may have
// spoiled the picture in the window. This program stands in for SDL's clear, copy and present
// (passing each on to SDL) to count what the layer asks of the renderer.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_test_access.h"
#include "started_platform.h"

namespace {

struct RendererCalls {
  int clears = 0;
  int copies = 0;
  int presents = 0;
};
RendererCalls calls;

template <typename Function>
Function sdlOwn(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int SDL_RenderClear(SDL_Renderer* renderer) {
  static const auto own = sdlOwn<int (*)(SDL_Renderer*)>("SDL_RenderClear");
  ++calls.clears;
  return own(renderer);
}

extern "C" int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                              const SDL_Rect* destination) {
  static const auto own =
      sdlOwn<int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*)>(
          "SDL_RenderCopy");
  ++calls.copies;
  return own(renderer, texture, source, destination);
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto own = sdlOwn<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  ++calls.presents;
  own(renderer);
}

namespace platform::testing {
namespace {

constexpr std::uint32_t kBackgroundColour = 0xFF223344;
constexpr std::uint32_t kSpriteColour = 0xFFCC8811;

struct Draw {
  int x;
  int y;
  bool sprite;
};

class StillFrame : public StartedPlatform {
 protected:
  void SetUp() override {
    StartedPlatform::SetUp();
    writePng(fixture("background.png"),
             {kScreenWidth, kScreenHeight,
              std::vector<std::uint32_t>(kScreenWidth * kScreenHeight, kBackgroundColour)});
    writePng(fixture("sprite.png"), {20, 20, std::vector<std::uint32_t>(400, kSpriteColour)});
    background_ = loadImage(fixture("background.png").c_str());
    sprite_ = loadImage(fixture("sprite.png").c_str());
    ASSERT_GE(background_, 0);
    ASSERT_GE(sprite_, 0);
    // Long enough for the layer to have timed its first presents and settled its pacing.
    for (int frame = 0; frame < 12; ++frame) {
      runFrame(kStill);
    }
  }

  // One frame of the game: events, the clear, the draws, the present; what it asked of the
  // renderer is counted.
  RendererCalls runFrame(const std::vector<Draw>& draws) {
    calls = {};
    EXPECT_EQ(pumpEvents(), 0);
    clearScreen();
    for (const Draw& draw : draws) {
      drawImage(draw.x, draw.y, draw.sprite ? sprite_ : background_, draw.sprite ? 1 : 0);
    }
    presentFrame();
    return calls;
  }

  // What the window shows after a frame of these draws.
  static Picture pictureOf(const std::vector<Draw>& draws) {
    Picture picture{kScreenWidth, kScreenHeight,
                    std::vector<std::uint32_t>(kScreenWidth * kScreenHeight, 0xFF000000)};
    for (const Draw& draw : draws) {
      const int side = draw.sprite ? 20 : 0;
      if (!draw.sprite) {
        picture.pixels.assign(picture.pixels.size(), kBackgroundColour);
      }
      for (int y = draw.y; y < draw.y + side; ++y) {
        for (int x = draw.x; x < draw.x + side; ++x) {
          picture.pixels[y * kScreenWidth + x] = kSpriteColour;
        }
      }
    }
    return picture;
  }

  const std::vector<Draw> kStill = {{0, 0, false}, {100, 60, true}};
  int background_ = -1;
  int sprite_ = -1;
};

TEST_F(StillFrame, IsNeitherDrawnNorPresentedAndTheWindowKeepsShowingIt) {
  for (int frame = 0; frame < 5; ++frame) {
    const RendererCalls still = runFrame(kStill);
    EXPECT_EQ(still.clears, 0) << "frame " << frame;
    EXPECT_EQ(still.copies, 0) << "frame " << frame;
    EXPECT_EQ(still.presents, 0) << "frame " << frame;
  }
  EXPECT_TRUE(framesEqual(pictureOf(kStill), readBackBuffer()));
}

TEST_F(StillFrame, AFrameThatDiffersIsDrawnInFullAndPresented) {
  struct Case {
    const char* name;
    std::vector<Draw> draws;
  };
  const Case cases[] = {
      {"the sprite moved", {{0, 0, false}, {101, 60, true}}},
      {"the sprite gone", {{0, 0, false}}},
      {"a sprite more", {{0, 0, false}, {100, 60, true}, {300, 200, true}}},
      {"the sprite first, then covered", {{100, 60, true}, {0, 0, false}}},
      {"nothing drawn", {}},
  };
  for (const Case& c : cases) {
    const RendererCalls changed = runFrame(c.draws);
    EXPECT_EQ(changed.clears, 1) << c.name;
    EXPECT_EQ(changed.copies, static_cast<int>(c.draws.size())) << c.name;
    EXPECT_EQ(changed.presents, 1) << c.name;
    EXPECT_TRUE(framesEqual(pictureOf(c.draws), readBackBuffer())) << c.name;
    const RendererCalls back = runFrame(kStill);
    EXPECT_EQ(back.presents, 1) << c.name << ", and back again";
    EXPECT_TRUE(framesEqual(pictureOf(kStill), readBackBuffer())) << c.name << ", and back";
  }
}

// After each of these the picture in the window may no longer be the last frame presented:
// the next frame is drawn and presented though it repeats that frame, and only once.
TEST_F(StillFrame, WhatSpoilsThePictureMakesTheNextFrameDrawInFull) {
  struct Spoiler {
    const char* name;
    Uint32 type;
    Uint8 windowEvent;
  };
  const Spoiler spoilers[] = {
      {"exposed", SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED},
      {"shown", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN},
      {"restored", SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED},
      {"maximised", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MAXIMIZED},
      {"resized", SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESIZED},
      {"size changed (full screen entered or left)", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED},
      {"moved to another display", SDL_WINDOWEVENT, SDL_WINDOWEVENT_DISPLAY_CHANGED},
      {"render targets reset", SDL_RENDER_TARGETS_RESET, 0},
      {"render device reset", SDL_RENDER_DEVICE_RESET, 0},
  };
  for (const Spoiler& spoiler : spoilers) {
    ASSERT_EQ(runFrame(kStill).presents, 0) << "before " << spoiler.name;
    if (spoiler.type == SDL_WINDOWEVENT) {
      pushWindowEvent(spoiler.windowEvent);
    } else {
      SDL_Event event{};
      event.type = spoiler.type;
      ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    const RendererCalls spoiled = runFrame(kStill);
    EXPECT_EQ(spoiled.clears, 1) << spoiler.name;
    EXPECT_EQ(spoiled.copies, static_cast<int>(kStill.size())) << spoiler.name;
    EXPECT_EQ(spoiled.presents, 1) << spoiler.name;
    EXPECT_TRUE(framesEqual(pictureOf(kStill), readBackBuffer())) << spoiler.name;
    EXPECT_EQ(runFrame(kStill).presents, 0) << "the frame after the one " << spoiler.name;
  }
}

// A device reset leaves the textures made on the old device without their pictures, though
// SDL keeps the texture objects: here each is painted over in one colour, which the frame shows
// if it is drawn with them. The next frame, still as it is, is drawn in full from the images
// read again from their files; one whose file is gone by then draws nothing in its place.
TEST_F(StillFrame, AfterADeviceResetTheNextFrameIsDrawnFromTexturesMadeAgain) {
  struct Case {
    const char* name;
    bool spriteFileGone;
  };
  for (const Case& c : {Case{"every file there", false}, Case{"the sprite's file gone", true}}) {
    ASSERT_EQ(runFrame(kStill).presents, 0) << c.name << ", before";
    for (const int handle : {background_, sprite_}) {
      SDL_Texture* texture = testaccess::texture(handle);
      ASSERT_NE(texture, nullptr) << c.name;
      int width = 0;
      int height = 0;
      ASSERT_EQ(SDL_QueryTexture(texture, nullptr, nullptr, &width, &height), 0);
      const std::vector<std::uint32_t> lost(static_cast<std::size_t>(width) * height, 0xFFFF00FF);
      ASSERT_EQ(SDL_UpdateTexture(texture, nullptr, lost.data(), width * 4), 0) << SDL_GetError();
    }
    if (c.spriteFileGone) {
      std::filesystem::remove(fixture("sprite.png"));
    }
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    ASSERT_EQ(SDL_PushEvent(&reset), 1) << SDL_GetError();
    const RendererCalls first = runFrame(kStill);
    EXPECT_EQ(first.presents, 1) << c.name;
    const std::vector<Draw> shown = c.spriteFileGone ? std::vector<Draw>{kStill.front()} : kStill;
    EXPECT_TRUE(framesEqual(pictureOf(shown), readBackBuffer())) << c.name;
    EXPECT_EQ(runFrame(kStill).presents, 0) << c.name << ", the frame after";
  }
}

// A window event that leaves the picture as it is costs no redraw.
TEST_F(StillFrame, EventsThatLeaveThePictureAloneCostNoRedraw) {
  for (const Uint8 windowEvent : {SDL_WINDOWEVENT_ENTER, SDL_WINDOWEVENT_LEAVE,
                                  SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MOVED}) {
    pushWindowEvent(windowEvent);
    EXPECT_EQ(runFrame(kStill).presents, 0) << "window event " << int{windowEvent};
  }
}

}  // namespace
}  // namespace platform::testing
