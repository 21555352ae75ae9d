// A steady conquest frame, standing or gliding, asks the heap for nothing.
//
// This binary replaces the global operator new so it can count allocations, but counts only
// between two markers around the frames under test. The scripted platform records every call
// into vectors and strings of its own; those allocations are the stand-in's, not the game's,
// so the count pauses while one of its functions runs. The linker routes the game's platform
// calls through the pass-throughs at the bottom of this file (see --wrap in CMakeLists.txt).
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fresh_process.h"
#include "platform/platform.h"
#include "scripted_platform.h"
#include "stage.h"

namespace {

bool counting = false;
bool insidePlatform = false;
std::size_t allocations = 0;

void noteAllocation() {
  if (counting && !insidePlatform) {
    ++allocations;
  }
}

// Counts the game's allocations while it lives.
class AllocationWindow {
 public:
  AllocationWindow() {
    allocations = 0;
    counting = true;
  }
  ~AllocationWindow() { counting = false; }
  std::size_t count() const { return allocations; }
};

// Marks a call into the scripted platform, whose own bookkeeping is not counted.
class PlatformCall {
 public:
  PlatformCall() : wasInside_(insidePlatform) { insidePlatform = true; }
  ~PlatformCall() { insidePlatform = wasInside_; }

 private:
  bool wasInside_;
};

}  // namespace

// Every other form of new (arrays, nothrow) ends up in one of these two.
void* operator new(std::size_t size) {
  noteAllocation();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t alignment) {
  noteAllocation();
  const std::size_t align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants the size to be a multiple of the alignment.
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded)) {
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}

// The pass-throughs the game's platform calls reach in this binary (GNU ld --wrap).
int realPumpEvents() asm("__real__ZN8platform10pumpEventsEv");
bool realIsKeyDown(int keyCode) asm("__real__ZN8platform9isKeyDownEi");
void realReadKeyboard(platform::KeySnapshot& snapshot) asm(
    "__real__ZN8platform12readKeyboardERSt5arrayIhLm256EE");
void realClearScreen() asm("__real__ZN8platform11clearScreenEv");
void realDrawImage(int x, int y, int handle,
                   int transparencyFlag) asm("__real__ZN8platform9drawImageEiiii");
void realPresentFrame() asm("__real__ZN8platform12presentFrameEv");

int passPumpEvents() asm("__wrap__ZN8platform10pumpEventsEv");
bool passIsKeyDown(int keyCode) asm("__wrap__ZN8platform9isKeyDownEi");
void passReadKeyboard(platform::KeySnapshot& snapshot) asm(
    "__wrap__ZN8platform12readKeyboardERSt5arrayIhLm256EE");
void passClearScreen() asm("__wrap__ZN8platform11clearScreenEv");
void passDrawImage(int x, int y, int handle,
                   int transparencyFlag) asm("__wrap__ZN8platform9drawImageEiiii");
void passPresentFrame() asm("__wrap__ZN8platform12presentFrameEv");

int passPumpEvents() {
  PlatformCall call;
  return realPumpEvents();
}
bool passIsKeyDown(int keyCode) {
  PlatformCall call;
  return realIsKeyDown(keyCode);
}
void passReadKeyboard(platform::KeySnapshot& snapshot) {
  PlatformCall call;
  realReadKeyboard(snapshot);
}
void passClearScreen() {
  PlatformCall call;
  realClearScreen();
}
void passDrawImage(int x, int y, int handle, int transparencyFlag) {
  PlatformCall call;
  realDrawImage(x, y, handle, transparencyFlag);
}
void passPresentFrame() {
  PlatformCall call;
  realPresentFrame();
}

namespace {

// Frame 0 pushes Return on the title; frame 1 builds the conquest scene; from frame 2 on the
// conquest screen is steady.
constexpr int kFirstSteadyFrame = 2;

std::size_t allocationsOverFrames(Stage& stage, int frames) {
  AllocationWindow window;
  for (int frame = 0; frame < frames; ++frame) {
    stage.runFrame();
  }
  return window.count();
}

// Where the protagonist was drawn in each frame, as "x,y".
std::vector<std::string> protagonistPlaces(int fromFrame, int toFrame) {
  std::vector<std::string> places;
  for (int frame = fromFrame; frame < toFrame; ++frame) {
    for (const scripted::Draw& draw : scripted::drawsInFrame(frame)) {
      if (draw.image == "protagonist_front.png") {
        places.push_back(std::to_string(draw.x) + "," + std::to_string(draw.y));
      }
    }
  }
  return places;
}

struct SteadyCase {
  const char* behaviour;
  std::vector<std::string> steadyKeys;  // from kFirstSteadyFrame on
  bool moves;
};

TEST(NoAllocation, SteadyConquestFramesAllocateNothing) {
  const SteadyCase cases[] = {
      {"standing still", std::vector<std::string>(40, ""), false},
      {"gliding: presses, a held key, a press queued mid-glide, two arrows at once",
       {"Right", "Right", "Right",   "", "Left", "",      "", "", "", "",
        "Down",  "",      "Up Left", "", "",     "",      "", "", "", "",
        "",      "",      "Left",    "", "",     "Right", "", "", "", "",
        "",      "",      "",        "", "",     "",      "", "", "", ""},
       true},
  };
  for (const SteadyCase& c : cases) {
    inFreshProcess([&] {
      std::vector<std::string> keys = {"Return", ""};
      keys.insert(keys.end(), c.steadyKeys.begin(), c.steadyKeys.end());
      const int steadyFrames = static_cast<int>(c.steadyKeys.size());
      Stage stage(keys);
      for (int frame = 0; frame < kFirstSteadyFrame; ++frame) {
        stage.runFrame();
      }

      const std::size_t got = allocationsOverFrames(stage, steadyFrames);

      EXPECT_EQ(got, 0u) << c.behaviour << ": expected no allocation over " << steadyFrames
                         << " conquest frames, got " << got;
      const int lastFrame = kFirstSteadyFrame + steadyFrames - 1;
      const std::vector<scripted::Draw> lastDraws = scripted::drawsInFrame(lastFrame);
      ASSERT_FALSE(lastDraws.empty()) << c.behaviour << ": nothing drawn in the last frame";
      EXPECT_EQ(lastDraws.front().image, "conquest_back.png")
          << c.behaviour << ": the frames counted were not conquest frames";
      const std::vector<std::string> places =
          protagonistPlaces(kFirstSteadyFrame, kFirstSteadyFrame + steadyFrames);
      ASSERT_EQ(places.size(), static_cast<std::size_t>(steadyFrames)) << c.behaviour;
      const bool moved = std::any_of(places.begin(), places.end(),
                                     [&](const std::string& place) { return place != places[0]; });
      EXPECT_EQ(moved, c.moves) << c.behaviour << ": expected the protagonist to "
                                << (c.moves ? "glide" : "stand still");
    });
  }
}

// Without this the check above could pass on a counter that never counts.
TEST(NoAllocation, CountSeesTheGameBuildingTheConquestScene) {
  inFreshProcess([] {
    Stage stage({"Return", ""});
    stage.runFrame();

    const std::size_t got = allocationsOverFrames(stage, 1);

    EXPECT_GT(got, 0u) << "expected the switch to the conquest scene to allocate its scene, map "
                          "and protagonist; got "
                       << got << " allocations";
  });
}

}  // namespace
