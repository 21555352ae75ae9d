// Frame rate and frame-interval percentiles from a run of present times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PacingFigures {
  std::size_t frames = 0;  // presents inside the window
  double seconds = 0.0;    // from the first of them to the last
  double framesPerSecond = 0.0;
  double p50Milliseconds = 0.0;
  double p99Milliseconds = 0.0;
  double maxMilliseconds = 0.0;
};

// The presents stamped in [from, to] (nanoseconds) and the intervals between them.
PacingFigures pacingBetween(const std::vector<std::int64_t>& presentTimes, std::int64_t from,
                            std::int64_t to);

// Nearest-rank percentile of `values` (fraction 0.5 is the median); 0 for no values.
double percentile(std::vector<double> values, double fraction);
