// Frame rate and frame-interval percentiles from runs of present times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The presents of one measured stretch, CLOCK_MONOTONIC nanoseconds in order.
using PresentTimes = std::vector<std::int64_t>;

struct PacingFigures {
  std::size_t frames = 0;  // presents inside the stretches
  double seconds = 0.0;    // first to last present, added over the stretches
  double framesPerSecond = 0.0;
  double p50Milliseconds = 0.0;
  double p99Milliseconds = 0.0;
  double maxMilliseconds = 0.0;
};

// The presents stamped in [from, to].
PresentTimes presentsBetween(const PresentTimes& all, std::int64_t from, std::int64_t to);

// Intervals are taken inside each stretch, never across two of them.
PacingFigures pacingOf(const std::vector<PresentTimes>& stretches);

// Nearest-rank percentile of `values` (fraction 0.5 is the median); 0 for no values.
double percentile(std::vector<double> values, double fraction);
