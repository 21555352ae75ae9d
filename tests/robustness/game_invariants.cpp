// The frame checker: a screen's draws, when screens may switch, and how the protagonist may
// stand and glide, all read from one frame's keys and draws.
#include "game_invariants.h"

#include <sstream>

#include "03_otherclasses/keycodes.h"
#include "game_facts.h"

namespace {

using Screen = GameInvariants::Screen;

// By Screen.
const std::array<std::string, 3> kScreenNames = {"title", "conquest", "terminal"};
const std::string kMoveArea = "move_area.png";
const std::string kNotMoveArea = "not_move_area.png";
const std::string kProtagonist = "protagonist_front.png";

// The background, the grid's cells and the protagonist.
constexpr std::size_t kConquestDraws = 1 + facts::kGridCells + 1;
// The frame after a glide's steps ends it without moving.
constexpr int kEndingFrame = facts::kGlideFrames;
constexpr std::array<int, 4> kArrowsInPrecedence = {keycode::kUp, keycode::kDown, keycode::kLeft,
                                                    keycode::kRight};

Screen screenNamed(const std::string& name) {
  for (int index = 0; index < static_cast<int>(kScreenNames.size()); ++index) {
    if (kScreenNames[index] == name) {
      return static_cast<Screen>(index);
    }
  }
  return Screen::kTitle;
}

Screen nextScreen(Screen screen) {
  return screenNamed(facts::screenAfter(kScreenNames[static_cast<int>(screen)]));
}

// The screen's background, by which a frame tells which screen it is.
std::string nameOf(Screen screen) {
  return facts::backgroundOf(kScreenNames[static_cast<int>(screen)]);
}

bool isWholeTile(int offset) {
  return offset % facts::kTile == 0;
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
  const Screen expected = frame == 0               ? screenNamed(facts::kScreenOrder[0])
                          : returnPushedLastFrame_ ? nextScreen(before)
                                                   : before;
  Screen seen = expected;
  if (draws.empty()) {
    fail("no draw at all, expected the " + nameOf(expected) + " screen");
  } else {
    bool known = false;
    for (int index = 0; index < static_cast<int>(kScreenNames.size()); ++index) {
      if (draws.front().image == nameOf(static_cast<Screen>(index))) {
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
    protagonist_ = {facts::kStart.x, facts::kStart.y};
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
    distance = glide_.framesIn < kEndingFrame ? facts::kGlideSteps[glide_.framesIn] : 0;
    const int pushed = firstPushedArrow();
    if (pushed >= 0) {
      queued_ = pushed;
      ++tally_.pressesWhileGliding;
    }
  } else if (queued_ >= 0) {
    // The queued move starts right after the glide ends; this frame's keys are not read.
    glide_ = Glide{queued_, 0};
    expectedDirection = queued_;
    distance = facts::kGlideSteps[0];
    queued_ = -1;
    ++tally_.glidesFromTheQueue;
  } else {
    glide_ = Glide{};
    expectedDirection = firstPushedArrow();
    if (expectedDirection >= 0) {
      glide_ = Glide{expectedDirection, 0};
      distance = facts::kGlideSteps[0];
      ++tally_.glidesFromAPress;
    }
  }

  const facts::Position from{was.x, was.y};
  const facts::Position expectedAt =
      expectedDirection >= 0 ? facts::moved(from, facts::kDirections[expectedDirection], distance)
                             : from;
  if (now.x != expectedAt.x || now.y != expectedAt.y) {
    std::ostringstream what;
    what << "protagonist at " << now.x << "," << now.y << ", expected " << expectedAt << " ("
         << (expectedDirection >= 0 ? facts::nameOf(facts::kDirections[expectedDirection])
                                    : "standing")
         << ", " << distance << " pixels from " << from << ")";
    fail(what.str());
  }
  const bool standing = glide_.direction < 0 || glide_.framesIn == kEndingFrame;
  if (standing &&
      (!isWholeTile(now.x - facts::kStart.x) || !isWholeTile(now.y - facts::kStart.y))) {
    fail("protagonist stands at " + std::to_string(now.x) + "," + std::to_string(now.y) +
         ", off the whole tiles from the start");
  }
}
