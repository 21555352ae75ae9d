// The protagonist's glide and queued moves, frame by frame, through the real loop.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "first_difference.h"
#include "fresh_process.h"
#include "game_facts.h"
#include "game_run.h"

namespace {

using facts::Direction;
using facts::glideFrom;
using facts::kFramesPerTile;
using facts::kGlideFrames;
using facts::kStart;
using facts::Position;
using facts::tilesFrom;

// One row of the table. Both lists run frame by frame in step, so they need the same length:
// keysDown[i] is what is held in the frame whose position is drawnAt[i].
struct WalkCase {
  std::string behaviour;
  std::vector<std::string> keysDown;  // from the conquest screen's second frame on
  std::vector<Position> drawnAt;      // the protagonist's screen position in those frames
};

// Plays the keys through the whole game and reads the positions back from the recorded draws. The
// result has one entry per matching draw, not per frame: a frame without the protagonist adds
// nothing, and the positions after it move up by one.
std::vector<Position> walk(std::vector<std::string> keysDown) {
  // Frame 0 on the title asks for the conquest screen; frame 1 is its first frame.
  std::vector<std::string> frames = {"Return", ""};
  frames.insert(frames.end(), keysDown.begin(), keysDown.end());
  runFrames(frames);
  std::vector<Position> drawnAt;
  // Skips the two frames put in front, so keysDown[0] pairs with frame 2. With three keys, frames
  // has five entries and frames 2, 3 and 4 are read.
  for (int frame = 2; frame < static_cast<int>(frames.size()); ++frame) {
    for (const scripted::Draw& draw : scripted::drawsInFrame(frame)) {
      if (draw.image == "protagonist_front.png") {
        drawnAt.push_back({draw.x, draw.y});
      }
    }
  }
  return drawnAt;
}

// Spreads a sparse list of presses over a run of frames; frames not listed hold an empty string.
// For example {{0, "Right"}, {2, "Up"}} over 4 frames gives "Right", "", "Up", "". If a frame is
// listed twice, the later entry wins.
std::vector<std::string> keys(std::vector<std::pair<int, std::string>> presses, int frames) {
  std::vector<std::string> out(frames);
  for (auto& [frame, names] : presses) {
    // The index is not checked, so each press must lie in 0 to frames - 1.
    out[frame] = names;
  }
  return out;
}

// Joins two glides end to end. `first` is a copy, so the caller's list stays as it was. The second
// glide must be built from the tile where the first ends; nothing here checks that.
std::vector<Position> operator+(std::vector<Position> first, const std::vector<Position>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// Where the first Right glide of the queued-press rows ends.
constexpr Position kOneRight = tilesFrom(kStart, Direction::kRight);
// A frame inside the first glide, after the one it starts in, for the presses that queue.
constexpr int kMidGlide = 2;
static_assert(kMidGlide < kGlideFrames, "the queued-press rows need a glide of three frames");

// Two arrows pushed together: the first named loses to the second, from standing and
// mid-glide (where the winner is the one queued).
struct Pair {
  const char* keys;
  Direction winner;
};
// All six pairings of the four arrows. Together they give the order Up, Down, Left, Right,
// strongest first. The winner is named second throughout, so the "Up Right" row below is what
// shows that naming order does not decide.
constexpr Pair kPairs[] = {
    {"Right Up", Direction::kUp},     {"Down Up", Direction::kUp},
    {"Left Up", Direction::kUp},      {"Left Down", Direction::kDown},
    {"Right Down", Direction::kDown}, {"Right Left", Direction::kLeft},
};

// The ten rows written out, then two for each pair. In each row the glide lengths must add up to
// the frames of keys: 2 * kFramesPerTile + 1 frames need one full glide plus one of kFramesPerTile
// + 1.
std::vector<WalkCase> walkCases() {
  std::vector<WalkCase> cases = {
      {"Right once: the glide, then a still ending frame", keys({{0, "Right"}}, kFramesPerTile + 1),
       glideFrom(kStart, Direction::kRight, kFramesPerTile + 1)},
      {"an arrow held for many frames moves one tile",
       std::vector<std::string>(kFramesPerTile + 3, "Right"),
       glideFrom(kStart, Direction::kRight, kFramesPerTile + 3)},
      {"Left moves left, Down moves down the screen",
       keys({{0, "Left"}, {kFramesPerTile, "Down"}}, 2 * kFramesPerTile),
       glideFrom(kStart, Direction::kLeft) +
           glideFrom(tilesFrom(kStart, Direction::kLeft), Direction::kDown)},
      {"a press mid-glide is queued and starts the frame after the ending frame",
       keys({{0, "Right"}, {kMidGlide, "Right"}}, 2 * kFramesPerTile + 1),
       glideFrom(kStart, Direction::kRight) +
           glideFrom(kOneRight, Direction::kRight, kFramesPerTile + 1)},
      {"a press in the ending frame is queued too",
       keys({{0, "Right"}, {kGlideFrames, "Up"}}, kFramesPerTile + 2),
       glideFrom(kStart, Direction::kRight) + glideFrom(kOneRight, Direction::kUp, 2)},
      {"a later press mid-glide replaces the queued one",
       keys({{0, "Right"}, {1, "Up"}, {kMidGlide + 1, "Down"}}, 2 * kFramesPerTile),
       glideFrom(kStart, Direction::kRight) + glideFrom(kOneRight, Direction::kDown)},
      {"an arrow pushed in the frame a queued move starts is ignored, not queued",
       keys({{0, "Right"}, {kMidGlide, "Right"}, {kFramesPerTile, "Up"}}, 2 * kFramesPerTile + 2),
       glideFrom(kStart, Direction::kRight) +
           glideFrom(kOneRight, Direction::kRight, kFramesPerTile + 2)},
      {"Up and Right pushed together, the winner named first: Up wins",
       keys({{0, "Up Right"}}, kFramesPerTile), glideFrom(kStart, Direction::kUp)},
      {"Up from the start cell walks on off the grid: nothing stops it",
       keys({{0, "Up"}}, kFramesPerTile), glideFrom(kStart, Direction::kUp)},
      {"no key, no move", std::vector<std::string>(2 * kFramesPerTile, ""),
       std::vector<Position>(2 * kFramesPerTile, kStart)},
  };
  for (const Pair& pair : kPairs) {
    const std::string named =
        std::string(pair.keys) + " pushed together: " + facts::nameOf(pair.winner) + " wins";
    cases.push_back(
        {named, keys({{0, pair.keys}}, kFramesPerTile), glideFrom(kStart, pair.winner)});
    // The pair is pushed in frame 2 of the Right glide, so the winner sets off from kOneRight, not
    // kStart. For "Right Left" that means gliding back to the start tile.
    cases.push_back({"mid-glide, " + named + " and is queued",
                     keys({{0, "Right"}, {kMidGlide, pair.keys}}, 2 * kFramesPerTile),
                     glideFrom(kStart, Direction::kRight) + glideFrom(kOneRight, pair.winner)});
  }
  return cases;
}

TEST(Protagonist, GlidesOneTilePerPressWithAQueueOfOne) {
  for (const WalkCase& c : walkCases()) {
    // walk() counts frames from the title screen, so each row needs a game that has not run yet.
    inFreshProcess(
        [&] { EXPECT_TRUE(sameInOrder(c.drawnAt, walk(c.keysDown), "frame")) << c.behaviour; });
  }
}

}  // namespace
