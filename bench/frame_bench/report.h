// The side-by-side table of the game's and the reference's figures, checked against targets.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "pacing_figures.h"

struct ProgramFigures {
  std::string renderer;
  PacingFigures pacing;
  double cpuMillisecondsPerFrame = 0.0;
  double startupMilliseconds = 0.0;  // median over the launches
  double peakResidentMiB = 0.0;
  double minimisedCorePercent = 0.0;  // CPU time over wall time while minimised
  std::size_t framesWhileMinimised = 0;
  // While arrows are tapped (the game gliding): CPU over the frames run, and the frames run
  // and presented.
  double glideCpuMillisecondsPerFrame = 0.0;
  std::size_t glideFrames = 0;
  std::size_t glidePresents = 0;
};

// Prints a Markdown table of both programs, their ratio and each target's verdict.
// True when the game meets every target.
bool printReport(const ProgramFigures& game, const ProgramFigures& reference, std::ostream& out);
// The game on its still conquest screen against the reference that draws that frame once;
// true when the target (at most twice the still reference's CPU per frame) is met.
bool printStillReport(const ProgramFigures& game, const ProgramFigures& stillReference,
                      std::ostream& out);
// The game during glides against the reference that draws every frame; true when the target
// (at most 1.1 times the reference's CPU per frame) is met.
bool printGlideReport(const ProgramFigures& game, const ProgramFigures& reference,
                      std::ostream& out);
