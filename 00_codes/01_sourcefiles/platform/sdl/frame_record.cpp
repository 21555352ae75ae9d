// Every host; plain C++, no SDL.
// Keeping the draws of the frame on screen.
#include "platform/sdl/frame_record.h"

#include <algorithm>
#include <utility>

namespace platform {

FrameRecord::FrameRecord() {
  drawing_.reserve(kDrawsPerFrame);
  shown_.reserve(kDrawsPerFrame);
}

void FrameRecord::startFrame() {
  drawing_.clear();
}

void FrameRecord::record(const RecordedDraw& draw) {
  drawing_.push_back(draw);
}

bool FrameRecord::drawingBeginsAsShown() const {
  return drawing_.size() <= shown_.size() &&
         std::equal(drawing_.begin(), drawing_.end(), shown_.begin());
}

void FrameRecord::frameShown() {
  // Swapping keeps both lists' room; the old shown list becomes the next frame's.
  std::swap(drawing_, shown_);
  drawing_.clear();
}

}  // namespace platform
