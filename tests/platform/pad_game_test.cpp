// One whole game on the real frame loop and the real SDL layer, played with a virtual pad
// plugged in while it runs: A leaves the title, the D-pad's Right walks the protagonist
// exactly one tile, Back quits. Every frame the game presents is read back and checked.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "expected_screens.h"
#include "frameloop.h"
#include "platform/sdl/sdl_test_access.h"
#include "virtual_pad.h"

namespace platform::testing {
namespace {

using e2e::kGlideRightX;
using e2e::kStartX;
using e2e::kTile;

// Frames the protagonist must stay put with Right still held, then after letting go.
constexpr int kSteadyFrames = 20;
// Far beyond the second or so the walk takes, even on a loaded machine.
constexpr Uint64 kTimeLimitMs = 30000;

enum class Step { kAtTitle, kEnteringConquest, kWalkingRight, kLettingGo, kQuitting };

const char* nameOf(Step step) {
  switch (step) {
    case Step::kAtTitle:
      return "waiting for the title";
    case Step::kEnteringConquest:
      return "A held, waiting for the conquest screen";
    case Step::kWalkingRight:
      return "Right held, walking";
    case Step::kLettingGo:
      return "Right let go";
    case Step::kQuitting:
      return "Back held";
  }
  return "?";
}

// The player: looks at the picture on screen as each frame begins and decides what the pad
// does next.
class PadPlayer {
 public:
  void onFrame(SDL_Renderer* renderer) {
    if (startTicks_ == 0) {
      startTicks_ = SDL_GetTicks64();
    }
    if (SDL_GetTicks64() - startTicks_ > kTimeLimitMs) {
      giveUp();
      return;
    }
    const e2e::Frame frame = readFrame(renderer);
    switch (step_) {
      case Step::kAtTitle:
        if (frame == screens_.title()) {
          // Plugged in while the game runs; it must work from the next frame on.
          pad_.emplace();
          pad_->press(SDL_CONTROLLER_BUTTON_A);
          step_ = Step::kEnteringConquest;
        }
        break;
      case Step::kEnteringConquest:
        if (frame == screens_.conquest(kStartX)) {
          pad_->release(SDL_CONTROLLER_BUTTON_A);
          pad_->press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
          step_ = Step::kWalkingRight;
        } else if (!(frame == screens_.title())) {
          complain("neither the title nor the conquest screen's start");
        }
        break;
      case Step::kWalkingRight:
        // Held all along: one press, so one tile and no more.
        if (frame == screens_.conquest(kStartX + kTile)) {
          if (++steadyFrames_ == kSteadyFrames) {
            pad_->release(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            step_ = Step::kLettingGo;
            steadyFrames_ = 0;
          }
        } else if (!isOnTheWay(frame)) {
          complain("the protagonist is neither on its way nor one tile to the right");
        }
        break;
      case Step::kLettingGo:
        if (!(frame == screens_.conquest(kStartX + kTile))) {
          complain("the protagonist moved after Right was let go");
        }
        if (++steadyFrames_ == kSteadyFrames) {
          pad_->press(SDL_CONTROLLER_BUTTON_BACK);
          step_ = Step::kQuitting;
        }
        break;
      case Step::kQuitting:
        // The frame that begins now reads Back and ends the game: none may follow it.
        if (++framesSinceBack_ > 1) {
          complain("a frame after the one that read Back");
        }
        break;
    }
  }

  Step step() const { return step_; }
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  static e2e::Frame readFrame(SDL_Renderer* renderer) {
    e2e::Frame frame(e2e::kScreenWidth, e2e::kScreenHeight);
    const int result = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                            frame.pixels.data(), frame.width * 4);
    EXPECT_EQ(result, 0) << SDL_GetError();
    for (std::uint32_t& pixel : frame.pixels) {
      pixel &= 0xFFFFFFu;
    }
    return frame;
  }

  bool isOnTheWay(const e2e::Frame& frame) {
    if (frame == screens_.conquest(kStartX)) {
      return true;
    }
    for (int x : kGlideRightX) {
      if (frame == screens_.conquest(x)) {
        return true;
      }
    }
    return false;
  }

  void complain(const char* what) { problems_.push_back(std::string(nameOf(step_)) + ": " + what); }

  // Ends the game the way a closed window would, once.
  void giveUp() {
    if (!gaveUp_) {
      gaveUp_ = true;
      complain("no progress within the time limit");
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }

  e2e::ExpectedScreens screens_{"01_Images"};
  std::optional<VirtualPad> pad_;
  Step step_ = Step::kAtTitle;
  int steadyFrames_ = 0;
  int framesSinceBack_ = 0;
  Uint64 startTicks_ = 0;
  bool gaveUp_ = false;
  std::vector<std::string> problems_;
};

PadPlayer* player = nullptr;

TEST(PadGame, APadEntersTheConquestScreenWalksOneTileRightAndQuits) {
  PadPlayer padPlayer;
  player = &padPlayer;
  const int result = runGame();
  player = nullptr;
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(nameOf(padPlayer.step()), nameOf(Step::kQuitting)) << "where the game stopped";
  for (const std::string& problem : padPlayer.problems()) {
    ADD_FAILURE() << problem;
  }
}

}  // namespace
}  // namespace platform::testing

// The game's every frame passes through here as it begins (this definition stands in for SDL's
// own in this program): its layer drains the events until the queue is found empty, once a
// frame. The player then sees the picture the last frame left on screen, presented or
// left as it was because it showed nothing new.
extern "C" int SDL_PollEvent(SDL_Event* event) {
  using Poll = int (*)(SDL_Event*);
  static const auto sdlPoll = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
  const int taken = sdlPoll(event);
  SDL_Renderer* renderer = platform::testaccess::renderer();
  if (taken == 0 && platform::testing::player != nullptr && renderer != nullptr) {
    platform::testing::player->onFrame(renderer);
  }
  return taken;
}
