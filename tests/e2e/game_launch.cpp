// The game's launch as the environment gives it.
#include "game_launch.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "game_test.h"

namespace e2e {

namespace {

struct LimitName {
  Limit limit;
  const char* word;
  const char* reason;
};

const LimitName kLimitNames[] = {
    {Limit::kNoPresentShim, "no-present-shim",
     "SDL is linked into this build, so the present shim cannot see its presents, and from "
     "outside a repaint of the last frame cannot be told from a new frame"},
    {Limit::kOwnDirectory, "own-directory",
     "this build's launcher changes to the game's data directory itself, so the game cannot be "
     "started where its images are missing"},
    {Limit::kWineKeysAtLaunch, "wine-keys-at-launch",
     "under Wine 8 a key already down when the game starts is not always seen, each copy on a "
     "fresh wineserver: Escape was missed in 3 of 23 runs (the game ran on, some 1,400 frames "
     "in 15 s) and Return in 1 of 17 (the title stayed)"},
};

std::vector<std::string> words(const char* text) {
  std::vector<std::string> result;
  std::istringstream stream(text != nullptr ? text : "");
  for (std::string word; stream >> word;) {
    result.push_back(word);
  }
  return result;
}

GameLaunch fromEnvironment() {
  GameLaunch launch;
  launch.command = words(std::getenv("QUILLMOOR_E2E_COMMAND"));
  if (launch.command.empty()) {
    launch.command = {kGameBinary};
  }
  const char* directory = std::getenv("QUILLMOOR_E2E_DIRECTORY");
  launch.directory = directory != nullptr && *directory != '\0' ? directory : kSourceRoot;
  launch.resetCommand = words(std::getenv("QUILLMOOR_E2E_RESET"));
  for (const std::string& word : words(std::getenv("QUILLMOOR_E2E_LIMITS"))) {
    bool known = false;
    for (const LimitName& name : kLimitNames) {
      if (word == name.word) {
        launch.limits.insert(name.limit);
        known = true;
      }
    }
    if (!known) {
      throw std::invalid_argument("QUILLMOOR_E2E_LIMITS: unknown limit \"" + word + "\"");
    }
  }
  return launch;
}

}  // namespace

std::optional<std::string> GameLaunch::whyNot(Limit limit) const {
  if (!has(limit)) {
    return std::nullopt;
  }
  for (const LimitName& name : kLimitNames) {
    if (name.limit == limit) {
      return std::string(name.reason) + " (" + name.word + ")";
    }
  }
  return std::nullopt;
}

const GameLaunch& gameLaunch() {
  static const GameLaunch launch = fromEnvironment();
  return launch;
}

}  // namespace e2e
