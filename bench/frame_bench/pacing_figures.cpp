// Frame pacing figures: rate over the measured time, intervals by nearest-rank percentile.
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

PresentTimes presentsBetween(const PresentTimes& all, std::int64_t from, std::int64_t to) {
  PresentTimes inside;
  for (std::int64_t time : all) {
    if (time >= from && time <= to) {
      inside.push_back(time);
    }
  }
  return inside;
}

PacingFigures pacingOf(const std::vector<PresentTimes>& stretches) {
  PacingFigures figures;
  std::vector<double> intervals;
  for (const PresentTimes& stretch : stretches) {
    figures.frames += stretch.size();
    if (stretch.size() < 2) {
      continue;
    }
    for (std::size_t i = 1; i < stretch.size(); ++i) {
      intervals.push_back(static_cast<double>(stretch[i] - stretch[i - 1]) / 1e6);
    }
    figures.seconds += static_cast<double>(stretch.back() - stretch.front()) / 1e9;
  }
  if (intervals.empty()) {
    return figures;
  }
  figures.framesPerSecond = static_cast<double>(intervals.size()) / figures.seconds;
  figures.p50Milliseconds = percentile(intervals, 0.50);
  figures.p99Milliseconds = percentile(intervals, 0.99);
  figures.maxMilliseconds = *std::max_element(intervals.begin(), intervals.end());
  return figures;
}
