// The left stick's hysteresis: the press and release marks, and the dominant axis.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/sdl/pad_stick.h"

namespace platform {
namespace {

constexpr int kPress = PadStick::kPressMark;
constexpr int kRelease = PadStick::kReleaseMark;
using Direction = StickDirection;

const char* nameOf(Direction direction) {
  switch (direction) {
    case Direction::kNone:
      return "none";
    case Direction::kUp:
      return "up";
    case Direction::kDown:
      return "down";
    case Direction::kLeft:
      return "left";
    case Direction::kRight:
      return "right";
  }
  return "?";
}

TEST(PadStick, HoldsTheDirectionTheStickHasBeenDrivenTo) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> path;  // stick positions, oldest first
    Direction expected;
  };
  const Case cases[] = {
      {"at rest", {{0, 0}}, Direction::kNone},
      // The press mark, from each side.
      {"just under the mark right", {{kPress - 1, 0}}, Direction::kNone},
      {"just under the mark left", {{-(kPress - 1), 0}}, Direction::kNone},
      {"just under the mark up", {{0, -(kPress - 1)}}, Direction::kNone},
      {"just under the mark down", {{0, kPress - 1}}, Direction::kNone},
      {"at the mark right", {{kPress, 0}}, Direction::kRight},
      {"at the mark left", {{-kPress, 0}}, Direction::kLeft},
      {"at the mark up (y grows downwards)", {{0, -kPress}}, Direction::kUp},
      {"at the mark down", {{0, kPress}}, Direction::kDown},
      {"full left", {{-32768, 0}}, Direction::kLeft},
      {"full up", {{0, -32768}}, Direction::kUp},
      // Falling back between the two marks keeps the press; under the lower one lets go.
      {"back to the release mark", {{20000, 0}, {kRelease, 0}}, Direction::kRight},
      {"just under the release mark", {{20000, 0}, {kRelease - 1, 0}}, Direction::kNone},
      {"up, then between the marks", {{0, -30000}, {0, -12000}}, Direction::kUp},
      {"between the marks again after letting go",
       {{20000, 0}, {0, 0}, {kPress - 1, 0}},
       Direction::kNone},
      // One direction at a time: the axis the stick leans along most.
      {"diagonal, mostly right", {{20000, -17000}}, Direction::kRight},
      {"diagonal, mostly up", {{17000, -20000}}, Direction::kUp},
      {"diagonal, mostly down and left", {{-20000, 25000}}, Direction::kDown},
      {"exact diagonal from rest goes across", {{20000, 20000}}, Direction::kRight},
      {"exact diagonal keeps the held down", {{0, 25000}, {20000, 20000}}, Direction::kDown},
      {"diagonal with the other axis still under the mark",
       {{20000, 0}, {12000, -15000}},
       Direction::kRight},
      {"rolled from right to up", {{20000, 0}, {0, -20000}}, Direction::kUp},
      {"flicked from right to left", {{30000, 0}, {-30000, 0}}, Direction::kLeft},
  };
  for (const Case& c : cases) {
    PadStick stick;
    Direction returned = Direction::kNone;
    for (const auto& [x, y] : c.path) {
      returned = stick.update(x, y);
    }
    EXPECT_EQ(returned, c.expected) << c.what << ": got " << nameOf(returned);
    EXPECT_EQ(stick.held(), returned) << c.what;
  }
}

// A thumb resting near the press mark wobbles across it; that is one press, not a stream.
TEST(PadStick, AStickWobblingAroundThePressMarkPressesOnce) {
  const int wobble[] = {kPress - 300, kPress + 10,  kPress - 200, kPress + 150, kPress - 1,
                        kPress + 400, kPress - 900, kPress,       kRelease};
  PadStick stick;
  int presses = 0;
  int releases = 0;
  for (int y : wobble) {
    const Direction before = stick.held();
    const Direction now = stick.update(0, y);
    presses += before == Direction::kNone && now != Direction::kNone ? 1 : 0;
    releases += before != Direction::kNone && now == Direction::kNone ? 1 : 0;
  }
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 0);
  EXPECT_EQ(stick.held(), Direction::kDown);
}

}  // namespace
}  // namespace platform
