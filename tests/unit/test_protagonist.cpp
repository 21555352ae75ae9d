// The protagonist's glide and queued moves, frame by frame, through the real loop.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fresh_process.h"
#include "game_run.h"

namespace {

using Position = std::pair<int, int>;  // screen x, y

struct WalkCase {
  const char* behaviour;
  std::vector<std::string> keysDown;  // from the conquest screen's second frame on
  std::vector<Position> drawnAt;      // the protagonist's screen position in those frames
};

std::vector<Position> walk(std::vector<std::string> keysDown) {
  // Frame 0 on the title asks for the conquest screen; frame 1 is its first frame.
  std::vector<std::string> frames = {"Return", ""};
  frames.insert(frames.end(), keysDown.begin(), keysDown.end());
  runFrames(frames);
  std::vector<Position> drawnAt;
  for (int frame = 2; frame < static_cast<int>(frames.size()); ++frame) {
    for (const scripted::Draw& draw : scripted::drawsInFrame(frame)) {
      if (draw.image == "protagonist_front.png") {
        drawnAt.emplace_back(draw.x, draw.y);
      }
    }
  }
  return drawnAt;
}

const std::vector<std::string> kNoKeys(14, "");

std::vector<std::string> keys(std::vector<std::pair<int, std::string>> presses, int frames) {
  std::vector<std::string> out(frames);
  for (auto& [frame, names] : presses) {
    out[frame] = names;
  }
  return out;
}

TEST(Protagonist, GlidesOneTilePerPressWithAQueueOfOne) {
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
    inFreshProcess([&] { EXPECT_EQ(walk(c.keysDown), c.drawnAt) << c.behaviour; });
  }
}

}  // namespace
