// Plays the real game on the scripted platform and gives the frames back to the test.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "frameloop.h"
#include "scripted_platform.h"

struct GameRun {
  int exitCode;
};

// Runs the whole game, start-up to shut-down, over these frames of keys.
inline GameRun runScript(scripted::Script script) {
  scripted::play(std::move(script));
  return {runGame()};
}

inline GameRun runFrames(std::vector<std::string> keysDown) {
  scripted::Script script;
  script.keysDown = std::move(keysDown);
  return runScript(std::move(script));
}

// The images drawn in a frame, in order, by file name.
inline std::vector<std::string> imagesInFrame(int frame) {
  std::vector<std::string> images;
  for (const scripted::Draw& draw : scripted::drawsInFrame(frame)) {
    images.push_back(draw.image);
  }
  return images;
}
