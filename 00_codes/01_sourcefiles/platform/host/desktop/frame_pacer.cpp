// Desktop host (Linux, Windows); plain C++, no SDL.
// Deadline pacing: sleep to the frame's deadline, spinning only the clock's margin.
#include "platform/host/desktop/frame_pacer.h"

#include <utility>

namespace platform {

FramePacer::FramePacer(Clock clock, int framesPerSecond)
    : clock_(std::move(clock)),
      framesPerSecond_(framesPerSecond > 0 ? framesPerSecond : 60),
      lateTolerance_(clock_.ticksPerSecond / 2000) {
  restart();
}

void FramePacer::restart() {
  origin_ = clock_.now();
  frameNumber_ = 0;
}

void FramePacer::changeRate(int framesPerSecond) {
  if (framesPerSecond <= 0 || framesPerSecond == framesPerSecond_) {
    return;
  }
  // The schedule starts afresh at the last deadline, so no frame is shortened or stretched
  // by the old rate's count of frames.
  origin_ = deadlineOf(frameNumber_);
  frameNumber_ = 0;
  framesPerSecond_ = framesPerSecond;
}

FramePacer::Ticks FramePacer::deadlineOf(std::uint64_t frameNumber) const {
  return origin_ + frameNumber * clock_.ticksPerSecond / static_cast<Ticks>(framesPerSecond_);
}

void FramePacer::waitForNextFrame() {
  const Ticks deadline = deadlineOf(frameNumber_ + 1);
  Ticks now = clock_.now();
  if (now + clock_.spinMargin < deadline) {
    clock_.sleepUntil(deadline - clock_.spinMargin);
    now = clock_.now();
  }
  while (now < deadline) {
    now = clock_.now();
  }
  if (now - deadline > lateTolerance_) {
    origin_ = now;
    frameNumber_ = 0;
  } else {
    ++frameNumber_;
  }
}

}  // namespace platform
