// The targets, and the table that sets the game beside the reference.
#include "report.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <vector>

namespace {

constexpr double kFrameMilliseconds = 1000.0 / 60.0;

struct Row {
  const char* figure;
  int decimals;
  std::function<double(const ProgramFigures&)> value;
  const char* target;  // "" when the figure has none
  // Judges the game's value and the ratio game / reference.
  std::function<bool(double game, double ratio)> met;
};

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"frames per second", 3, [](const ProgramFigures& f) { return f.pacing.framesPerSecond; },
       "60.0 ± 0.1", [](double game, double) { return std::fabs(game - 60.0) <= 0.1; }},
      {"frame interval p50 (ms)", 3,
       [](const ProgramFigures& f) { return f.pacing.p50Milliseconds; }, "", nullptr},
      {"frame interval p99 (ms)", 3,
       [](const ProgramFigures& f) { return f.pacing.p99Milliseconds; }, "16.667 ± 0.5",
       [](double game, double) { return std::fabs(game - kFrameMilliseconds) <= 0.5; }},
      {"frame interval max (ms)", 3,
       [](const ProgramFigures& f) { return f.pacing.maxMilliseconds; }, "", nullptr},
      {"CPU per frame, user + sys (ms)", 3,
       [](const ProgramFigures& f) { return f.cpuMillisecondsPerFrame; }, "≤ 1.1 × reference",
       [](double, double ratio) { return ratio <= 1.1; }},
      {"start-up to first frame (ms)", 1,
       [](const ProgramFigures& f) { return f.startupMilliseconds; }, "≤ 1.2 × reference",
       [](double, double ratio) { return ratio <= 1.2; }},
      {"peak resident memory, VmHWM (MiB)", 1,
       [](const ProgramFigures& f) { return f.peakResidentMiB; }, "≤ 1.2 × reference",
       [](double, double ratio) { return ratio <= 1.2; }},
      {"CPU while minimised (% of one core)", 3,
       [](const ProgramFigures& f) { return f.minimisedCorePercent; }, "< 0.5",
       [](double game, double) { return game < 0.5; }},
  };
  return table;
}

std::string formatted(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

bool printReport(const ProgramFigures& game, const ProgramFigures& reference, std::ostream& out) {
  out << "| figure | game | reference | game / reference | target | verdict |\n"
      << "| --- | ---: | ---: | ---: | --- | --- |\n";
  bool allMet = true;
  for (const Row& row : rows()) {
    const double gameValue = row.value(game);
    const double referenceValue = row.value(reference);
    const bool hasRatio = referenceValue != 0.0;
    const double ratio = hasRatio ? gameValue / referenceValue : 0.0;
    std::string verdict;
    if (row.met) {
      const bool met = row.met(gameValue, hasRatio ? ratio : 1.0);
      allMet = allMet && met;
      verdict = met ? "met" : "MISSED";
    }
    out << "| " << row.figure << " | " << formatted(gameValue, row.decimals) << " | "
        << formatted(referenceValue, row.decimals) << " | "
        << (hasRatio ? formatted(ratio, 3) : std::string("–")) << " | " << row.target << " | "
        << verdict << " |\n";
  }
  out << "\nframes measured: game " << game.pacing.frames << " in "
      << formatted(game.pacing.seconds, 1) << " s, reference " << reference.pacing.frames << " in "
      << formatted(reference.pacing.seconds, 1) << " s; frames presented while "
      << "minimised: game " << game.framesWhileMinimised << ", reference "
      << reference.framesWhileMinimised << "; renderer: game " << game.renderer << ", reference "
      << reference.renderer << "\n";
  return allMet;
}

bool printStillReport(const ProgramFigures& game, const ProgramFigures& stillReference,
                      std::ostream& out) {
  const double ratio = stillReference.cpuMillisecondsPerFrame > 0.0
                           ? game.cpuMillisecondsPerFrame / stillReference.cpuMillisecondsPerFrame
                           : 0.0;
  const bool met = stillReference.cpuMillisecondsPerFrame > 0.0 && ratio <= 2.0;
  out << "\n| still conquest screen | game | still reference | game / still reference | target "
         "| verdict |\n"
      << "| --- | ---: | ---: | ---: | --- | --- |\n"
      << "| frames per second | " << formatted(game.pacing.framesPerSecond, 3) << " | "
      << formatted(stillReference.pacing.framesPerSecond, 3) << " | | | |\n"
      << "| CPU per frame, user + sys (ms) | " << formatted(game.cpuMillisecondsPerFrame, 3)
      << " | " << formatted(stillReference.cpuMillisecondsPerFrame, 3) << " | "
      << formatted(ratio, 3) << " | ≤ 2 × still reference | " << (met ? "met" : "MISSED") << " |\n";
  return met;
}

bool printGlideReport(const ProgramFigures& game, const ProgramFigures& reference,
                      std::ostream& out) {
  const double ratio =
      reference.glideCpuMillisecondsPerFrame > 0.0
          ? game.glideCpuMillisecondsPerFrame / reference.glideCpuMillisecondsPerFrame
          : 0.0;
  const bool met = reference.glideCpuMillisecondsPerFrame > 0.0 && ratio <= 1.1;
  const auto share = [](const ProgramFigures& figures) {
    return figures.glideFrames == 0 ? 0.0
                                    : 100.0 * static_cast<double>(figures.glidePresents) /
                                          static_cast<double>(figures.glideFrames);
  };
  out << "\n| glides (arrows tapped) | game | draw-every-frame reference | game / reference | "
         "target | verdict |\n"
      << "| --- | ---: | ---: | ---: | --- | --- |\n"
      << "| frames run | " << game.glideFrames << " | " << reference.glideFrames << " | | | |\n"
      << "| frames presented (%) | " << formatted(share(game), 1) << " | "
      << formatted(share(reference), 1) << " | | | |\n"
      << "| CPU per frame, user + sys (ms) | " << formatted(game.glideCpuMillisecondsPerFrame, 3)
      << " | " << formatted(reference.glideCpuMillisecondsPerFrame, 3) << " | "
      << formatted(ratio, 3) << " | ≤ 1.1 × reference | " << (met ? "met" : "MISSED") << " |\n";
  return met;
}
