// The side-by-side table of the game's and the reference's figures, checked against targets.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "pacing_figures.h"

// One kind of stretch (still title, still conquest screen, glides) over all runs of a program.
struct StretchFigures {
  PacingFigures pacing;  // of the turns of the program's loop: one per frame, drawn or not
  std::size_t presents = 0;
  double cpuMillisecondsPerFrame = 0.0;  // user + sys over the frames run
  double corePercent = 0.0;              // user + sys over the stretch's wall time
  // How late the main thread's sleeps woke, after the moment each was asked to end.
  std::size_t wakeUps = 0;
  double lateP50Microseconds = 0.0;
  double lateP99Microseconds = 0.0;
  double lateMaxMicroseconds = 0.0;
};

struct ProgramFigures {
  std::string renderer;
  StretchFigures title;   // the game's still title screen (the references have none)
  StretchFigures steady;  // the conquest frame standing still
  StretchFigures glide;   // arrows tapped: the game gliding (the still reference is not asked)
  double startupMilliseconds = 0.0;  // median over the launches
  double peakResidentMiB = 0.0;
  double minimisedCorePercent = 0.0;  // CPU time over wall time while minimised
  std::size_t framesWhileMinimised = 0;
};

// Prints a Markdown table of both programs, their ratio and each target's verdict.
// True when the game meets every target.
bool printReport(const ProgramFigures& game, const ProgramFigures& reference, std::ostream& out);
// The game's still title and conquest screens against the reference that draws the conquest
// frame once and then only sleeps: true when each costs at most 1.3 times its CPU time a
// second, and its frame intervals' p99 is within 0.3 ms of the still reference's.
bool printStillReport(const ProgramFigures& game, const ProgramFigures& stillReference,
                      std::ostream& out);
// The game during glides against the reference that draws every frame: true when it costs at
// most 0.75 times its CPU time a second, and its frame intervals' p99 is within 0.3 ms of the
// reference's.
bool printGlideReport(const ProgramFigures& game, const ProgramFigures& reference,
                      std::ostream& out);
// How late each program's sleeps woke in each stretch; informs, judges nothing.
void printWakeUpReport(const ProgramFigures& game, const ProgramFigures& reference,
                       const ProgramFigures& stillReference, std::ostream& out);
