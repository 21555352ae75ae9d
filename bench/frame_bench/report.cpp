// The targets, and the table that sets the game beside the reference.
#include "report.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <utility>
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
      {"frames per second", 3,
       [](const ProgramFigures& f) { return f.steady.pacing.framesPerSecond; }, "60.0 ± 0.1",
       [](double game, double) { return std::fabs(game - 60.0) <= 0.1; }},
      {"frame interval p50 (ms)", 3,
       [](const ProgramFigures& f) { return f.steady.pacing.p50Milliseconds; }, "", nullptr},
      {"frame interval p99 (ms)", 3,
       [](const ProgramFigures& f) { return f.steady.pacing.p99Milliseconds; }, "16.667 ± 0.5",
       [](double game, double) { return std::fabs(game - kFrameMilliseconds) <= 0.5; }},
      {"frame interval max (ms)", 3,
       [](const ProgramFigures& f) { return f.steady.pacing.maxMilliseconds; }, "", nullptr},
      {"CPU per frame, user + sys (ms)", 3,
       [](const ProgramFigures& f) { return f.steady.cpuMillisecondsPerFrame; },
       "≤ 1.1 × reference", [](double, double ratio) { return ratio <= 1.1; }},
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
  out << "\nframes measured: game " << game.steady.pacing.frames << " in "
      << formatted(game.steady.pacing.seconds, 1) << " s, reference "
      << reference.steady.pacing.frames << " in " << formatted(reference.steady.pacing.seconds, 1)
      << " s; frames presented while "
      << "minimised: game " << game.framesWhileMinimised << ", reference "
      << reference.framesWhileMinimised << "; renderer: game " << game.renderer << ", reference "
      << reference.renderer << "\n";
  return allMet;
}

namespace {

constexpr double kPacingToleranceMilliseconds = 0.3;

// A ratio of the game's figure to the reference's, judged against `most`; false when the
// reference measured nothing.
struct Judged {
  double ratio = 0.0;
  bool met = false;
};

Judged atMost(double game, double reference, double most) {
  Judged judged;
  if (reference > 0.0) {
    judged.ratio = game / reference;
    judged.met = judged.ratio <= most;
  }
  return judged;
}

// The frame intervals' p99 of a stretch against the reference's, in milliseconds.
bool printPacingRow(const char* what, const StretchFigures& game, const StretchFigures& reference,
                    std::ostream& out) {
  const double difference = game.pacing.p99Milliseconds - reference.pacing.p99Milliseconds;
  const bool met = game.pacing.frames > 1 && reference.pacing.frames > 1 &&
                   std::fabs(difference) <= kPacingToleranceMilliseconds;
  out << "| " << what << ": frame interval p99 (ms) | " << formatted(game.pacing.p99Milliseconds, 3)
      << " | " << formatted(reference.pacing.p99Milliseconds, 3) << " | "
      << formatted(difference, 3) << " (difference) | within ± 0.3 of the reference's | "
      << (met ? "met" : "MISSED") << " |\n";
  return met;
}

}  // namespace

bool printStillReport(const ProgramFigures& game, const ProgramFigures& stillReference,
                      std::ostream& out) {
  out << "\n| still screens | game | still reference (draws once, only sleeps) | game / still "
         "reference | target | verdict |\n"
      << "| --- | ---: | ---: | ---: | --- | --- |\n";
  bool allMet = true;
  const StretchFigures& reference = stillReference.steady;
  for (const auto& [what, stretch] :
       {std::pair<const char*, const StretchFigures&>{"still title", game.title},
        {"still conquest screen", game.steady}}) {
    const Judged cpu = atMost(stretch.corePercent, reference.corePercent, 1.3);
    allMet = allMet && cpu.met;
    out << "| " << what << ": frames per second | " << formatted(stretch.pacing.framesPerSecond, 3)
        << " | " << formatted(reference.pacing.framesPerSecond, 3) << " | | | |\n"
        << "| " << what << ": CPU, user + sys (% of one core) | "
        << formatted(stretch.corePercent, 3) << " | " << formatted(reference.corePercent, 3)
        << " | " << formatted(cpu.ratio, 3) << " | ≤ 1.3 × still reference | "
        << (cpu.met ? "met" : "MISSED") << " |\n"
        << "| " << what << ": CPU per frame (ms) | "
        << formatted(stretch.cpuMillisecondsPerFrame, 3) << " | "
        << formatted(reference.cpuMillisecondsPerFrame, 3) << " | | | |\n";
    allMet = printPacingRow(what, stretch, reference, out) && allMet;
  }
  return allMet;
}

bool printGlideReport(const ProgramFigures& game, const ProgramFigures& reference,
                      std::ostream& out) {
  const Judged cpu = atMost(game.glide.corePercent, reference.glide.corePercent, 0.75);
  const auto share = [](const StretchFigures& stretch) {
    return stretch.pacing.frames == 0 ? 0.0
                                      : 100.0 * static_cast<double>(stretch.presents) /
                                            static_cast<double>(stretch.pacing.frames);
  };
  out << "\n| glides (arrows tapped) | game | draw-every-frame reference | game / reference | "
         "target | verdict |\n"
      << "| --- | ---: | ---: | ---: | --- | --- |\n"
      << "| frames run | " << game.glide.pacing.frames << " | " << reference.glide.pacing.frames
      << " | | | |\n"
      << "| frames presented (%) | " << formatted(share(game.glide), 1) << " | "
      << formatted(share(reference.glide), 1) << " | | | |\n"
      << "| CPU, user + sys (% of one core) | " << formatted(game.glide.corePercent, 3) << " | "
      << formatted(reference.glide.corePercent, 3) << " | " << formatted(cpu.ratio, 3)
      << " | ≤ 0.75 × reference | " << (cpu.met ? "met" : "MISSED") << " |\n"
      << "| CPU per frame (ms) | " << formatted(game.glide.cpuMillisecondsPerFrame, 3) << " | "
      << formatted(reference.glide.cpuMillisecondsPerFrame, 3) << " | | | |\n";
  const bool pacingMet = printPacingRow("glides", game.glide, reference.glide, out);
  return cpu.met && pacingMet;
}

void printWakeUpReport(const ProgramFigures& game, const ProgramFigures& reference,
                       const ProgramFigures& stillReference, std::ostream& out) {
  out << "\n| wake-ups of the main thread's sleeps, after the moment asked | wake-ups | "
         "late p50 (µs) | late p99 (µs) | late max (µs) |\n"
      << "| --- | ---: | ---: | ---: | ---: |\n";
  const auto row = [&out](const char* what, const StretchFigures& stretch) {
    out << "| " << what << " | " << stretch.wakeUps << " | "
        << formatted(stretch.lateP50Microseconds, 1) << " | "
        << formatted(stretch.lateP99Microseconds, 1) << " | "
        << formatted(stretch.lateMaxMicroseconds, 1) << " |\n";
  };
  row("game, still title", game.title);
  row("game, still conquest screen", game.steady);
  row("game, glides", game.glide);
  row("reference drawing every frame, conquest screen", reference.steady);
  row("reference drawing every frame, glides", reference.glide);
  row("still reference (its own plain sleep)", stillReference.steady);
}
