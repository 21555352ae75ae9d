// The protagonist's glide and queued moves, frame by frame, through the real loop.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fresh_process.h"
#include "game_run.h"

namespace {

using Position = std::pair<int, int>;  // screen x, y

// Entry 0 of both lists is frame 2 of the run, and both must have the same length.
struct WalkCase {
  const char* behaviour;
  std::vector<std::string> keysDown;  // from the conquest screen's second frame on
  std::vector<Position> drawnAt;      // the protagonist's screen position in those frames
};

std::vector<Position> walk(std::vector<std::string> keysDown) {
  // Frame 0 on the title asks for the conquest screen; frame 1 is its first frame.
  std::vector<std::string> frames = {"Return", ""};
  // Puts entry n of keysDown at frame n + 2, after the two frames that lead to the conquest
  // screen.
  frames.insert(frames.end(), keysDown.begin(), keysDown.end());
  runFrames(frames);
  std::vector<Position> drawnAt;
  for (int frame = 2; frame < static_cast<int>(frames.size()); ++frame) {
    for (const scripted::Draw& draw : scripted::drawsInFrame(frame)) {
      if (draw.image == "protagonist_front.png") {
        // Adds one position for each draw found, so a frame that misses the protagonist or draws
        // it twice changes the length and fails the comparison.
        drawnAt.emplace_back(draw.x, draw.y);
      }
    }
  }
  return drawnAt;
}

// As long as the fourteen positions expected by the row that uses it.
const std::vector<std::string> kNoKeys(14, "");

// Builds a script of the given length with no keys down except in the listed frames. Frame numbers
// start at 0 and must be below frames; a frame listed twice keeps the later entry. For example,
// keys({{0, "Right"}, {2, "Right Up"}}, 14) has keys down in frames 0 and 2 and none in the other
// twelve, so each press lasts one frame.
std::vector<std::string> keys(std::vector<std::pair<int, std::string>> presses, int frames) {
  std::vector<std::string> out(frames);
  for (auto& [frame, names] : presses) {
    out[frame] = names;
  }
  return out;
}

// One tile's eased glide from `from` one tile along `step`, drawn over `frames` frames: the
// first five frames move, the rest stand on the new tile.
std::vector<Position> glide(Position from, Position step, int frames) {
  // Pixels covered after each frame. The distance left is 10, 5, 2, 1 and 0, each the whole-number
  // half of the one before.
  constexpr int kEasedOffsets[] = {50, 55, 58, 59, 60};
  std::vector<Position> drawnAt;
  for (int frame = 0; frame < frames; ++frame) {
    // From the sixth frame on the offset stays at the full tile, so a longer count only adds
    // standing frames.
    const int offset = frame < 5 ? kEasedOffsets[frame] : 60;
    // Multiplies before dividing, because offset / 60 alone would be 0 until the tile is reached.
    // With step kUp and frame 1 this is -60 * 55 / 60 = -55. The steps used are 0 or 60 either
    // way, so the division leaves no remainder and both directions ease alike.
    drawnAt.emplace_back(from.first + step.first * offset / 60,
                         from.second + step.second * offset / 60);
  }
  return drawnAt;
}

// Joins two stretches of a walk, so that a queued move can be written as one glide followed by
// another. The first list is taken by value and extended, which leaves the caller's list as it
// was.
std::vector<Position> operator+(std::vector<Position> first, const std::vector<Position>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// The top row of the grid, fourth column. Screen y grows downwards, so kUp is negative.
constexpr Position kStart = {360, 0};
constexpr Position kUp = {0, -60};
constexpr Position kDown = {0, 60};
constexpr Position kLeft = {-60, 0};
constexpr Position kRight = {60, 0};
// Where the first Right glide of the queued-press rows ends, and the frames it is drawn in.
constexpr Position kOneRight = {420, 0};
// Five frames that move and two that stand on the new tile, the second of them the ending frame. A
// queued move therefore makes its first step in entry 7, and two glides of seven frames fill the
// fourteen frames of those rows.
constexpr int kGlideAndEndingFrames = 7;

TEST(Protagonist, GlidesOneTilePerPressWithAQueueOfOne) {
  // The rows fix when a press counts. With Right pushed in frame 0, the protagonist reaches 420 in
  // frame 4 and the glide is over after frame 6. A press in frames 1 to 6 waits in the single slot
  // and first shows in frame 7, where Right gives 470. A second press replaces the waiting one: Up
  // in frame 1 and Down in frame 3 end in a move down. An arrow pushed in frame 7 itself is
  // dropped, so the protagonist stays at 480 to the end of that row.
  const WalkCase cases[] = {
      {"Right once: an eased six-frame glide, then a still ending frame",
       keys({{0, "Right"}}, 8),
       {{410, 0}, {415, 0}, {418, 0}, {419, 0}, {420, 0}, {420, 0}, {420, 0}, {420, 0}}},
      {"an arrow held for many frames moves one tile",
       std::vector<std::string>(10, "Right"),
       {{410, 0},
        {415, 0},
        {418, 0},
        {419, 0},
        {420, 0},
        {420, 0},
        {420, 0},
        {420, 0},
        {420, 0},
        {420, 0}}},
      {"Up and Right pushed together: Up wins",
       keys({{0, "Up Right"}}, 7),
       {{360, -50}, {360, -55}, {360, -58}, {360, -59}, {360, -60}, {360, -60}, {360, -60}}},
      // The other pairs, from standing: Up, then Down, Left, Right, whatever the order in
      // which the keys are named here (each row names the loser first).
      {"Down and Up pushed together: Up wins", keys({{0, "Down Up"}}, 7), glide(kStart, kUp, 7)},
      {"Left and Up pushed together: Up wins", keys({{0, "Left Up"}}, 7), glide(kStart, kUp, 7)},
      {"Left and Down pushed together: Down wins", keys({{0, "Left Down"}}, 7),
       glide(kStart, kDown, 7)},
      {"Right and Down pushed together: Down wins", keys({{0, "Right Down"}}, 7),
       glide(kStart, kDown, 7)},
      {"Right and Left pushed together: Left wins", keys({{0, "Right Left"}}, 7),
       glide(kStart, kLeft, 7)},
      // All six pairs pushed together mid-glide: the winner is the one queued.
      {"mid-glide, Right and Up pushed together: Up is queued",
       keys({{0, "Right"}, {2, "Right Up"}}, 14),
       glide(kStart, kRight, kGlideAndEndingFrames) + glide(kOneRight, kUp, 7)},
      {"mid-glide, Down and Up pushed together: Up is queued",
       keys({{0, "Right"}, {2, "Down Up"}}, 14),
       glide(kStart, kRight, kGlideAndEndingFrames) + glide(kOneRight, kUp, 7)},
      {"mid-glide, Left and Up pushed together: Up is queued",
       keys({{0, "Right"}, {2, "Left Up"}}, 14),
       glide(kStart, kRight, kGlideAndEndingFrames) + glide(kOneRight, kUp, 7)},
      {"mid-glide, Left and Down pushed together: Down is queued",
       keys({{0, "Right"}, {2, "Left Down"}}, 14),
       glide(kStart, kRight, kGlideAndEndingFrames) + glide(kOneRight, kDown, 7)},
      {"mid-glide, Right and Down pushed together: Down is queued",
       keys({{0, "Right"}, {2, "Right Down"}}, 14),
       glide(kStart, kRight, kGlideAndEndingFrames) + glide(kOneRight, kDown, 7)},
      {"mid-glide, Right and Left pushed together: Left is queued",
       keys({{0, "Right"}, {2, "Right Left"}}, 14),
       glide(kStart, kRight, kGlideAndEndingFrames) + glide(kOneRight, kLeft, 7)},
      {"Left moves left, Down moves down the screen",
       keys({{0, "Left"}, {7, "Down"}}, 14),
       {{310, 0},
        {305, 0},
        {302, 0},
        {301, 0},
        {300, 0},
        {300, 0},
        {300, 0},
        {300, 50},
        {300, 55},
        {300, 58},
        {300, 59},
        {300, 60},
        {300, 60},
        {300, 60}}},
      {"a press mid-glide is queued and starts the frame after the ending frame",
       keys({{0, "Right"}, {2, "Right"}}, 15),
       {{410, 0},
        {415, 0},
        {418, 0},
        {419, 0},
        {420, 0},
        {420, 0},
        {420, 0},
        {470, 0},
        {475, 0},
        {478, 0},
        {479, 0},
        {480, 0},
        {480, 0},
        {480, 0},
        {480, 0}}},
      {"a press in the ending frame is queued too",
       keys({{0, "Right"}, {6, "Up"}}, 9),
       {{410, 0},
        {415, 0},
        {418, 0},
        {419, 0},
        {420, 0},
        {420, 0},
        {420, 0},
        {420, -50},
        {420, -55}}},
      {"a later press mid-glide replaces the queued one",
       keys({{0, "Right"}, {1, "Up"}, {3, "Down"}}, 14),
       {{410, 0},
        {415, 0},
        {418, 0},
        {419, 0},
        {420, 0},
        {420, 0},
        {420, 0},
        {420, 50},
        {420, 55},
        {420, 58},
        {420, 59},
        {420, 60},
        {420, 60},
        {420, 60}}},
      {"an arrow pushed in the frame a queued move starts is ignored, not queued",
       keys({{0, "Right"}, {2, "Right"}, {7, "Up"}}, 16),
       {{410, 0},
        {415, 0},
        {418, 0},
        {419, 0},
        {420, 0},
        {420, 0},
        {420, 0},
        {470, 0},
        {475, 0},
        {478, 0},
        {479, 0},
        {480, 0},
        {480, 0},
        {480, 0},
        {480, 0},
        {480, 0}}},
      {"Up from the start leaves the screen: nothing stops it",
       keys({{0, "Up"}}, 7),
       {{360, -50}, {360, -55}, {360, -58}, {360, -59}, {360, -60}, {360, -60}, {360, -60}}},
      {"no key, no move", kNoKeys, std::vector<Position>(14, {360, 0})},
  };
  for (const WalkCase& c : cases) {
    // Each walk gets a process of its own, so no glide, queued press or recorded call carries over
    // into the next row.
    inFreshProcess([&] { EXPECT_EQ(walk(c.keysDown), c.drawnAt) << c.behaviour; });
  }
}

}  // namespace
