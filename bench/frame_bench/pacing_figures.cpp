// Frame pacing figures: rate over the whole window, intervals by nearest-rank percentile.
#include "pacing_figures.h"

#include <algorithm>
#include <cmath>

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0.0;
  }
  std::sort(values.begin(), values.end());
  const double rank = std::ceil(fraction * static_cast<double>(values.size()));
  const std::size_t index = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
  return values[std::min(index, values.size() - 1)];
}

PacingFigures pacingBetween(const std::vector<std::int64_t>& presentTimes, std::int64_t from,
                            std::int64_t to) {
  PacingFigures figures;
  std::vector<std::int64_t> inside;
  for (std::int64_t time : presentTimes) {
    if (time >= from && time <= to) {
      inside.push_back(time);
    }
  }
  figures.frames = inside.size();
  if (inside.size() < 2) {
    return figures;
  }
  std::vector<double> intervals;
  for (std::size_t i = 1; i < inside.size(); ++i) {
    intervals.push_back(static_cast<double>(inside[i] - inside[i - 1]) / 1e6);
  }
  figures.seconds = static_cast<double>(inside.back() - inside.front()) / 1e9;
  figures.framesPerSecond = static_cast<double>(intervals.size()) / figures.seconds;
  figures.p50Milliseconds = percentile(intervals, 0.50);
  figures.p99Milliseconds = percentile(intervals, 0.99);
  figures.maxMilliseconds = *std::max_element(intervals.begin(), intervals.end());
  return figures;
}
