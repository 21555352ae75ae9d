// Every host; plain C++, no SDL.
// The draws of the frame on screen, kept so a paused window can show that frame again and a
// frame that would draw the same picture need not be drawn.
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

struct RecordedDraw {
  int x;
  int y;
  int handle;
  int transparencyFlag;

  bool operator==(const RecordedDraw& other) const {
    return x == other.x && y == other.y && handle == other.handle &&
           transparencyFlag == other.transparencyFlag;
  }
};

// Two lists: the frame being drawn, and the frame last shown. Both have room for a full frame
// from the start, so a steady frame asks the heap for nothing.
class FrameRecord {
 public:
  // The most draws a frame of this game makes: the background, 72 cells and the protagonist,
  // with one to spare.
  static constexpr std::size_t kDrawsPerFrame = 75;

  FrameRecord();
  // The back buffer was cleared: a new frame begins.
  void startFrame();
  void record(const RecordedDraw& draw);
  // The frame being drawn is on screen now.
  void frameShown();
  const std::vector<RecordedDraw>& shown() const { return shown_; }
  const std::vector<RecordedDraw>& drawing() const { return drawing_; }
  // The frame drawn so far begins as the shown one did.
  bool drawingBeginsAsShown() const;
  // The frame drawn is the shown one, draw for draw.
  bool drawingEqualsShown() const { return drawing_ == shown_; }

 private:
  std::vector<RecordedDraw> drawing_;
  std::vector<RecordedDraw> shown_;
};

}  // namespace platform
