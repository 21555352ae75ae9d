// The fixture every end-to-end test uses: a fresh X session per test, the expected screens,
// and checks that print what was expected and what the window showed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "expected_screens.h"
#include "running_game.h"
#include "x_session.h"

namespace e2e {

// Where the build put things; set by tests/e2e/CMakeLists.txt.
inline const std::string kGameBinary = QUILLMOOR_GAME_BINARY;
inline const std::string kSourceRoot = QUILLMOOR_SOURCE_ROOT;
inline const std::string kArtifactDirectory = QUILLMOOR_E2E_ARTIFACTS;

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts a copy of the game in workingDirectory (by default where the launch says: the
  // repository root, where 01_Images lives, for the built game); it is stopped, if still
  // running, when the test ends. A copy started while no other copy of the test runs starts
  // from a known state: the launch's reset command has run first.
  RunningGame& launch(const std::optional<std::string>& workingDirectory = std::nullopt);
  // launch, then wait for its window and until it handles events; nullptr on failure
  // (already reported).
  RunningGame* launchReady(const std::optional<std::string>& workingDirectory = std::nullopt);

  // The game shows exactly `expected` on several screenshots in a row within the timeout.
  // Fails as soon as the game has come to rest on another picture (restsOn) instead. On
  // failure the message names the difference, and both frames are saved as PNGs.
  ::testing::AssertionResult showsSteadily(RunningGame& game, const Frame& expected,
                                           const std::string& what,
                                           std::chrono::milliseconds timeout = kFrameTimeout);
  // What differs between the two pictures, and where both were saved (as PNGs named for the
  // test and `what`).
  std::string describeDifference(const Frame& expected, const Frame& got, const std::string& what);
  // The game is at rest showing `picture`: it still shows it, and presented nothing, once
  // frames of its loop have run after it was seen.
  bool restsOn(RunningGame& game, const Frame& picture);
  // The game ends by itself with this exit code within the timeout.
  ::testing::AssertionResult exitsWith(RunningGame& game, int code,
                                       std::chrono::milliseconds timeout = kExitTimeout);
  // Holds the key down until the game shows `expected` steadily, then lets it go and waits
  // until a frame has read it up, so that the next press counts as a new one.
  ::testing::AssertionResult pressUntilShown(RunningGame& game, const char* keyName,
                                             const Frame& expected, const std::string& what);
  // Holds the key down until the game ends with this exit code, then lets it go.
  ::testing::AssertionResult pressUntilExit(RunningGame& game, const char* keyName, int code);
  // The protagonist's screen x, if the window shows the conquest screen's row at screen y
  // with the protagonist at one of the candidate x positions. Reads that row alone, which is
  // quick enough to catch single frames of a glide.
  std::optional<int> protagonistX(RunningGame& game, const std::vector<int>& candidates,
                                  int y = kStartY);
  // Waits until the protagonist is seen at one of the candidate x positions on the top row.
  std::optional<int> waitForProtagonistAt(RunningGame& game, const std::vector<int>& candidates,
                                          std::chrono::milliseconds timeout = kFrameTimeout);
  // Where on the top row the protagonist comes to rest: one of the candidate positions, still
  // there once three frames of the game's loop have run after it was read, however slowly
  // the game runs.
  std::optional<int> settledProtagonistX(RunningGame& game, const std::vector<int>& candidates);
  // Presses the key with the game stopped (SIGSTOP), then lets the game through a frame at a
  // time (RunningGame::stepOneFrame) until the top row shows the protagonist at one of
  // glideXs, frames of the glide that key starts: the game is left stopped there, the key
  // down. Nothing when no frame stood there (the harness came too late to stop the game in
  // time): the game is then left running, the key still down.
  std::optional<int> stopAtGlideFrame(RunningGame& game, const char* keyName,
                                      const std::vector<int>& glideXs);
  // With the game stopped (SIGSTOP), lets it through up to `frames` frames one at a time
  // (RunningGame::stepOneFrame) and reads the top row after each: the protagonist's positions,
  // one a frame (0 where it stood at none of the candidates), up to the first at `until` if
  // given, fewer when no frame came. Nothing when a step let through more than one frame (the
  // harness came too late to stop the game): it is then left running.
  std::optional<std::vector<int>> stepFrames(RunningGame& game, std::size_t frames,
                                             const std::vector<int>& candidates,
                                             std::optional<int> until = std::nullopt);
  // Back to a known state after a try that came too late: lets go of the key, waits until
  // the protagonist rests on one of the candidate cells of the top row, and presses Left
  // until it stands on the start cell again.
  ::testing::AssertionResult walkBackToStart(RunningGame& game, const char* keyName,
                                             const std::vector<int>& restXs);
  // Lets go of a key while the protagonist glides along the top row through `glideXs` (in
  // order), and waits until a frame after the one that took the release is shown: that frame
  // read the key up. False when the glide ended before such a frame showed.
  bool releaseDuringGlide(RunningGame& game, const char* keyName, const std::vector<int>& glideXs);

  std::string savePictures(const Frame& expected, const Frame& got, const std::string& what);

  std::unique_ptr<XSession> session_;
  std::unique_ptr<ExpectedScreens> screens_;
  std::vector<std::unique_ptr<RunningGame>> games_;
};

}  // namespace e2e
