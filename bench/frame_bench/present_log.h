// The present shim seen from outside: what to preload for it, and what it wrote (the
// renderer's name and the time of every present, frames and repaints apart, of every turn
// of the program's loop, and of every wake-up of its main thread from a sleep).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PresentLog {
  std::string renderer;                    // empty until the first present
  std::vector<std::int64_t> presentTimes;  // frames: CLOCK_MONOTONIC nanoseconds, in order
  // Presents made while handling an event: the last picture shown again (as a paused game
  // does when its window is uncovered), not frames the program ran.
  std::vector<std::int64_t> repaintTimes;
  // Each time the program found its event queue empty, from the first present on: a turn of
  // its loop, drawn or not (a frame that shows nothing new may present nothing).
  std::vector<std::int64_t> turnTimes;
  // Each sleep of the main thread that ran its course: when it returned, and how many
  // nanoseconds after the moment it was asked to end.
  std::vector<std::int64_t> wakeTimes;
  std::vector<std::int64_t> wakeLateness;
};

// Reads the log as it stands; a line still being written is left for the next read.
PresentLog readPresentLog(const std::string& path);

// LD_PRELOAD for a program that should carry the shim: the shim first, then whatever this
// process has preloaded already (the sanitizer build preloads Mesa's libraries).
std::string preloadWithPresentShim(const std::string& shimPath);
