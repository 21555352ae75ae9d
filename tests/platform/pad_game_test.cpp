// One whole game on the real frame loop and the real SDL layer, played with a virtual pad
// plugged in while it runs: A leaves the title, the D-pad's Right walks the protagonist
// exactly one tile, Back quits. Every frame the game presents is read back and checked.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expected_screens.h"
#include "frameloop.h"
#include "platform/sdl/sdl_test_access.h"
#include "virtual_pad.h"

namespace platform::testing {
namespace {

using e2e::kStartX;
using e2e::kTile;

// Frames the protagonist must stay put with Right still held, then after letting go.
constexpr int kSteadyFrames = 20;
// A picture unchanged over this many frames while the player waits for another is where
// the game rests: the one waited for will not come.
constexpr int kSettledFrames = 30;
// Far beyond the second or so the walk takes, even on a loaded machine.
constexpr Uint64 kTimeLimitMs = 30000;
// Where the pictures of a failed comparison are saved; set by tests/platform/CMakeLists.txt.
constexpr const char* kFailurePictures = QUILLMOOR_FAILURE_PICTURES;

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
    framesUnchanged_ = previous_ && frame == *previous_ ? framesUnchanged_ + 1 : 0;
    previous_ = frame;
    switch (step_) {
      case Step::kAtTitle:
        waitFor(frame, screens_.title(), "the title");
        if (frame == screens_.title()) {
          // Plugged in while the game runs; it must work from the next frame on.
          pad_.emplace();
          pad_->press(SDL_CONTROLLER_BUTTON_A);
          step_ = Step::kEnteringConquest;
        }
        break;
      case Step::kEnteringConquest:
        waitFor(frame, screens_.conquest(kStartX), "the conquest screen's start");
        if (frame == screens_.conquest(kStartX)) {
          pad_->release(SDL_CONTROLLER_BUTTON_A);
          pad_->press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
          step_ = Step::kWalkingRight;
        } else if (!(frame == screens_.title())) {
          complain("neither the title nor the conquest screen's start", &frame,
                   &screens_.conquest(kStartX));
        }
        break;
      case Step::kWalkingRight:
        // Held all along: one press, so one tile and no more.
        waitFor(frame, screens_.conquest(kStartX + kTile), "one tile to the right");
        if (frame == screens_.conquest(kStartX + kTile)) {
          if (++steadyFrames_ == kSteadyFrames) {
            pad_->release(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            step_ = Step::kLettingGo;
            steadyFrames_ = 0;
          }
        } else if (!isOnTheWay(frame)) {
          complain("the protagonist is neither on its way nor one tile to the right", &frame,
                   &screens_.conquest(kStartX + kTile));
        }
        break;
      case Step::kLettingGo:
        if (!(frame == screens_.conquest(kStartX + kTile))) {
          complain("the protagonist moved after Right was let go", &frame,
                   &screens_.conquest(kStartX + kTile));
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
  // Each problem once, with the frames it was seen in.
  std::vector<std::string> problems() const {
    std::vector<std::string> described;
    for (const Problem& problem : problems_) {
      described.push_back(
          problem.line +
          (problem.frames > 1 ? " (in " + std::to_string(problem.frames) + " frames)" : ""));
    }
    return described;
  }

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
    for (int x : e2e::glideRightFrom(kStartX)) {
      if (frame == screens_.conquest(x)) {
        return true;
      }
    }
    return false;
  }

  // Each problem is kept once, with the frames it was seen in; a wrong picture is described,
  // and saved, the first time.
  void complain(const std::string& what, const e2e::Frame* seen = nullptr,
                const e2e::Frame* expected = nullptr) {
    const std::string problem = std::string(nameOf(step_)) + ": " + what;
    const auto known = std::find_if(problems_.begin(), problems_.end(),
                                    [&](const Problem& entry) { return entry.what == problem; });
    if (known != problems_.end()) {
      ++known->frames;
      return;
    }
    std::string line = problem;
    if (seen != nullptr && expected != nullptr) {
      line += "; the first such picture against the expected: " + describe(*expected, *seen, what);
    }
    problems_.push_back({problem, line, 1});
  }

  // How `seen` differs from `expected`, and where both were saved.
  std::string describe(const e2e::Frame& expected, const e2e::Frame& seen,
                       const std::string& what) const {
    const e2e::FrameDifference difference = e2e::compareFrames(expected, seen);
    std::string name =
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + what;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    const std::string stem = std::string(kFailurePictures) + "/" + name;
    return difference.describe() + " (first " +
           facts::placeOf(difference.firstX, difference.firstY) + "); saved as " +
           e2e::saveBoth(expected, seen, stem);
  }

  // While the step waits for `expected`: a picture unchanged for kSettledFrames frames that is
  // not it is where the game rests, and the wait is given up at once.
  void waitFor(const e2e::Frame& frame, const e2e::Frame& expected, const char* what) {
    if (framesUnchanged_ >= kSettledFrames && !(frame == expected)) {
      complain(std::string("the game came to rest after ") + std::to_string(kSettledFrames) +
                   " frames, not on " + what,
               &frame, &expected);
      giveUp();
    }
  }

  // Ends the game the way a closed window would, once.
  void giveUp() {
    if (!gaveUp_) {
      gaveUp_ = true;
      if (problems_.empty()) {
        complain("no progress within the time limit");
      }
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
  std::optional<e2e::Frame> previous_;
  int framesUnchanged_ = 0;  // frames in a row that showed the picture before them
  Uint64 startTicks_ = 0;
  bool gaveUp_ = false;
  struct Problem {
    std::string what;  // the step and the problem, by which a repeat is known
    std::string line;  // as reported: the first picture's difference too
    int frames;
  };
  std::vector<Problem> problems_;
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
