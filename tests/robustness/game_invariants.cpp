// The frame checker: a screen's draws, when screens may switch, and how the protagonist may
// stand and glide, all read from one frame's keys and draws.
#include "game_invariants.h"

#include <sstream>

#include "03_otherclasses/keycodes.h"
#include "layoutconstants.h"

namespace {

using Screen = GameInvariants::Screen;

const std::array<std::string, 3> kBackgrounds = {"title_back.png", "conquest_back.png",
                                                 "terminal_back.png"};
const std::string kMoveArea = "move_area.png";
const std::string kNotMoveArea = "not_move_area.png";
const std::string kProtagonist = "protagonist_front.png";

// The background, the 72 cells and the protagonist.
constexpr std::size_t kConquestDraws = 1 + kGridRows * kGridColumns + 1;
// Where the protagonist stands when the conquest screen opens: the left cell of the top gap.
constexpr int kStartScreenX = kGridLeft + 3 * kTileSize;
constexpr int kStartScreenY = 0;
// Pixels moved in the frames of a glide; the frame after them ends it without moving.
constexpr std::array<int, 6> kGlideSteps = {50, 5, 3, 1, 1, 0};
constexpr int kEndingFrame = static_cast<int>(kGlideSteps.size());
constexpr std::array<int, 4> kArrowsInPrecedence = {keycode::kUp, keycode::kDown, keycode::kLeft,
                                                    keycode::kRight};
const std::array<const char*, 4> kDirectionNames = {"up", "down", "left", "right"};

Screen nextScreen(Screen screen) {
  switch (screen) {
    case Screen::kTitle:
      return Screen::kConquest;
    case Screen::kConquest:
      return Screen::kTerminal;
    case Screen::kTerminal:
      return Screen::kTitle;
  }
  return Screen::kTitle;
}

const std::string& nameOf(Screen screen) {
  return kBackgrounds[static_cast<int>(screen)];
}

// The screen move of `distance` pixels in a direction (the screen's y grows downwards).
std::array<int, 2> screenStep(int direction, int distance) {
  switch (direction) {
    case 0:
      return {0, -distance};
    case 1:
      return {0, distance};
    case 2:
      return {-distance, 0};
    case 3:
      return {distance, 0};
    default:
      return {0, 0};
  }
}

bool isWholeTile(int offset) {
  return offset % kTileSize == 0;
}

}  // namespace

void GameInvariants::fail(const std::string& what) {
  failures_.push_back("frame " + std::to_string(frame_) + ": " + what);
}

bool GameInvariants::wasPushed(int code) const {
  return downNow_[code] && !downBefore_[code];
}

int GameInvariants::firstPushedArrow() const {
  for (int direction = 0; direction < static_cast<int>(kArrowsInPrecedence.size()); ++direction) {
    if (wasPushed(kArrowsInPrecedence[direction])) {
      return direction;
    }
  }
  return -1;
}

std::vector<std::string> GameInvariants::check(int frame, const std::vector<int>& keysDown,
                                               const std::vector<scripted::Draw>& draws) {
  failures_.clear();
  frame_ = frame;
  downBefore_ = downNow_;
  downNow_.fill(false);
  for (int code : keysDown) {
    downNow_[code] = true;
  }
  ++tally_.frames;

  // Screens switch in the frame after a new Return press, one step round the cycle, and
  // at no other time.
  const Screen before = screen_;
  const Screen expected = frame == 0               ? Screen::kTitle
                          : returnPushedLastFrame_ ? nextScreen(before)
                                                   : before;
  Screen seen = expected;
  if (draws.empty()) {
    fail("no draw at all, expected the " + nameOf(expected) + " screen");
  } else {
    bool known = false;
    for (int index = 0; index < static_cast<int>(kBackgrounds.size()); ++index) {
      if (draws.front().image == kBackgrounds[index]) {
        seen = static_cast<Screen>(index);
        known = true;
      }
    }
    if (!known) {
      std::ostringstream what;
      what << "the frame starts with " << draws.front() << ", not a screen's background";
      fail(what.str());
    } else if (seen != expected) {
      fail("the screen is " + nameOf(seen) + ", expected " + nameOf(expected) +
           (returnPushedLastFrame_ ? " (Return was pushed the frame before)"
                                   : " (no new Return press the frame before)"));
    }
    checkScreenShape(seen, draws);
  }
  const bool entered = frame == 0 || seen != before;
  if (entered && frame > 0) {
    ++tally_.screenSwitches;
  }
  screen_ = seen;
  ++tally_.framesOnScreen[static_cast<int>(seen)];
  if (seen == Screen::kConquest && draws.size() == kConquestDraws) {
    checkProtagonist(draws.back(), entered);
  }
  returnPushedLastFrame_ = wasPushed(keycode::kReturn);
  return failures_;
}

// Exactly one screen is current: one background at the origin, then only what that screen
// draws over it, every draw opaque.
void GameInvariants::checkScreenShape(Screen screen, const std::vector<scripted::Draw>& draws) {
  const std::size_t expectedCount = screen == Screen::kConquest ? kConquestDraws : 1;
  if (draws.size() != expectedCount) {
    fail(nameOf(screen) + " frame made " + std::to_string(draws.size()) + " draws, expected " +
         std::to_string(expectedCount));
    return;
  }
  const scripted::Draw& background = draws.front();
  if (background.x != 0 || background.y != 0) {
    std::ostringstream what;
    what << "background " << background << ", expected it at 0,0";
    fail(what.str());
  }
  for (std::size_t index = 0; index < draws.size(); ++index) {
    const scripted::Draw& draw = draws[index];
    if (draw.flag != 0) {
      std::ostringstream what;
      what << "draw " << index << " " << draw << " is not opaque";
      fail(what.str());
    }
    const bool isCell = draw.image == kMoveArea || draw.image == kNotMoveArea;
    const bool isLast = index + 1 == draws.size();
    const bool fits = index == 0 || (isLast && draw.image == kProtagonist) || (!isLast && isCell);
    if (!fits) {
      std::ostringstream what;
      what << "draw " << index << " " << draw << " does not belong on the " << nameOf(screen)
           << " screen";
      fail(what.str());
    }
  }
}

// The protagonist stands only on whole tiles from the start, glides by the fixed steps, and
// keeps at most one direction pressed mid-glide for after it, the latest press winning.
void GameInvariants::checkProtagonist(const scripted::Draw& protagonist, bool enteredThisFrame) {
  if (enteredThisFrame) {
    protagonist_ = {kStartScreenX, kStartScreenY};
    glide_ = Glide{};
    queued_ = -1;
  }
  const Position was = protagonist_;
  const Position now{protagonist.x, protagonist.y};
  protagonist_ = now;

  int expectedDirection = glide_.direction;
  int distance = 0;
  if (glide_.direction >= 0 && glide_.framesIn < kEndingFrame) {
    // Under way: this frame's press, if any, goes to the queue, replacing an older one.
    ++glide_.framesIn;
    distance = glide_.framesIn < kEndingFrame ? kGlideSteps[glide_.framesIn] : 0;
    const int pushed = firstPushedArrow();
    if (pushed >= 0) {
      queued_ = pushed;
      ++tally_.pressesWhileGliding;
    }
  } else if (queued_ >= 0) {
    // The queued move starts right after the glide ends; this frame's keys are not read.
    glide_ = Glide{queued_, 0};
    expectedDirection = queued_;
    distance = kGlideSteps[0];
    queued_ = -1;
    ++tally_.glidesFromTheQueue;
  } else {
    glide_ = Glide{};
    expectedDirection = firstPushedArrow();
    if (expectedDirection >= 0) {
      glide_ = Glide{expectedDirection, 0};
      distance = kGlideSteps[0];
      ++tally_.glidesFromAPress;
    }
  }

  const std::array<int, 2> step = screenStep(expectedDirection, distance);
  if (now.x != was.x + step[0] || now.y != was.y + step[1]) {
    std::ostringstream what;
    what << "protagonist at " << now.x << "," << now.y << ", expected " << was.x + step[0] << ","
         << was.y + step[1] << " ("
         << (expectedDirection >= 0 ? kDirectionNames[expectedDirection] : "standing") << ", "
         << distance << " pixels from " << was.x << "," << was.y << ")";
    fail(what.str());
  }
  const bool standing = glide_.direction < 0 || glide_.framesIn == kEndingFrame;
  if (standing && (!isWholeTile(now.x - kStartScreenX) || !isWholeTile(now.y - kStartScreenY))) {
    fail("protagonist stands at " + std::to_string(now.x) + "," + std::to_string(now.y) +
         ", off the whole tiles from the start");
  }
}
