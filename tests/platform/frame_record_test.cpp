// The draws of the frame on screen: kept until the next frame is shown, in room set aside once.
#include <gtest/gtest.h>

#include <set>

#include "platform/sdl/frame_record.h"

namespace platform {

// Where the comparisons of draw lists find it.
bool operator==(const RecordedDraw& a, const RecordedDraw& b) {
  return a.x == b.x && a.y == b.y && a.handle == b.handle &&
         a.transparencyFlag == b.transparencyFlag;
}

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
