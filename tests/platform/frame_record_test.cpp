// The draws of the frame on screen: kept until the next frame is shown, in room set aside once.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/sdl/frame_record.h"

namespace platform {

namespace {

std::vector<RecordedDraw> drawsOfFrame(int frame, std::size_t count) {
  std::vector<RecordedDraw> draws;
  for (std::size_t index = 0; index < count; ++index) {
    draws.push_back({frame, static_cast<int>(index), static_cast<int>(index % 6), frame % 2});
  }
  return draws;
}

void drawFrame(FrameRecord& record, const std::vector<RecordedDraw>& draws) {
  record.startFrame();
  for (const RecordedDraw& draw : draws) {
    record.record(draw);
  }
}

TEST(FrameRecord, ShowsTheLastFrameShownUntilTheNextOneIs) {
  FrameRecord record;
  EXPECT_TRUE(record.shown().empty()) << "nothing shown yet";
  const std::vector<RecordedDraw> first = drawsOfFrame(1, 3);
  drawFrame(record, first);
  EXPECT_TRUE(record.shown().empty()) << "the first frame is drawn but not yet shown";
  record.frameShown();
  EXPECT_EQ(record.shown(), first);

  const std::vector<RecordedDraw> second = drawsOfFrame(2, 2);
  drawFrame(record, second);
  EXPECT_EQ(record.shown(), first) << "the second frame is still being drawn";
  record.frameShown();
  EXPECT_EQ(record.shown(), second);
}

// A frame shown without a fresh start of drawing does not carry the previous frame's draws.
TEST(FrameRecord, AFrameShownTwiceInARowHoldsOnlyItsOwnDraws) {
  FrameRecord record;
  drawFrame(record, drawsOfFrame(1, 4));
  record.frameShown();
  const std::vector<RecordedDraw> lone = drawsOfFrame(2, 1);
  record.record(lone.front());
  record.frameShown();
  EXPECT_EQ(record.shown(), lone);
}

// How a frame drawn so far stands against the one shown: a still frame is the shown one draw
// for draw; any other differs by a draw, by order, or by having fewer or more of them.
TEST(FrameRecord, TellsAFrameThatRepeatsTheShownOneFromOneThatDoesNot) {
  const std::vector<RecordedDraw> shown = drawsOfFrame(1, 4);
  std::vector<RecordedDraw> moved = shown;
  moved.back().x += 1;
  std::vector<RecordedDraw> swapped = shown;
  std::swap(swapped[1], swapped[2]);
  std::vector<RecordedDraw> blended = shown;
  blended.front().transparencyFlag = 1 - blended.front().transparencyFlag;
  std::vector<RecordedDraw> otherImage = shown;
  otherImage[2].handle += 1;
  std::vector<RecordedDraw> longer = shown;
  longer.push_back(shown.front());
  struct Case {
    const char* name;
    std::vector<RecordedDraw> drawn;
    bool beginsAsShown;
    bool equalsShown;
  };
  const Case cases[] = {
      {"the same draws", shown, true, true},
      {"nothing drawn yet", {}, true, false},
      {"the first draws only", {shown.begin(), shown.begin() + 2}, true, false},
      {"the last draw moved", moved, false, false},
      {"two draws swapped", swapped, false, false},
      {"a draw blended instead", blended, false, false},
      {"another image", otherImage, false, false},
      {"one draw more", longer, false, false},
  };
  for (const Case& c : cases) {
    FrameRecord record;
    drawFrame(record, shown);
    record.frameShown();
    drawFrame(record, c.drawn);
    EXPECT_EQ(record.drawingBeginsAsShown(), c.beginsAsShown) << c.name;
    EXPECT_EQ(record.drawingEqualsShown(), c.equalsShown) << c.name;
  }
}

// Full frames, one after another, reuse the two lists' first room: the lists never move.
TEST(FrameRecord, FullFramesNeverMoveTheLists) {
  FrameRecord record;
  std::set<const RecordedDraw*> places;
  for (int frame = 0; frame < 10; ++frame) {
    drawFrame(record, drawsOfFrame(frame, FrameRecord::kDrawsPerFrame));
    record.frameShown();
    places.insert(record.shown().data());
    EXPECT_EQ(record.shown().size(), FrameRecord::kDrawsPerFrame);
  }
  EXPECT_EQ(places.size(), 2u) << "the shown list took a new place in memory";
}

}  // namespace
}  // namespace platform
