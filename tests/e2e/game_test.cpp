// The end-to-end fixture: session set-up, steady-frame checks and failure pictures.
#include "game_test.h"

#include <sys/resource.h>

#include <filesystem>
#include <thread>

namespace e2e {

namespace {

// A frame counts as shown when this many screenshots in a row, spread over at least this
// long (several frames of the game), all match it: a screen flickering through others can't
// pass by luck.
constexpr int kSteadyScreenshots = 3;
constexpr auto kSteadySpan = 100ms;
constexpr auto kScreenshotInterval = 15ms;
constexpr int kHarnessNiceness = -10;

std::string fileSafe(std::string text) {
  for (char& character : text) {
    if (!std::isalnum(static_cast<unsigned char>(character))) {
      character = '_';
    }
  }
  return text;
}

}  // namespace

void GameTest::SetUp() {
  // Ahead of other work on a busy machine (compilers, say), the harness, the X server and the
  // game (which inherit it) keep to their frame times, and the harness sees every frame.
  // Only root may do this; anyone else runs at the usual priority.
  setpriority(PRIO_PROCESS, 0, kHarnessNiceness);
  screens_ = std::make_unique<ExpectedScreens>(kSourceRoot + "/01_Images");
  // Ready before any key is pressed: a glide frame lasts a sixtieth of a second.
  for (int x : {kStartX, 410, 415, 418, 419, 420, 470, 475, 478, 479, 480}) {
    screens_->conquestBand(x, kStartY);
  }
  session_ = std::make_unique<XSession>();
}

void GameTest::TearDown() {
  for (auto& game : games_) {
    game->process().stop();
  }
  games_.clear();
  session_.reset();
}

RunningGame& GameTest::launch(const std::string& workingDirectory) {
  games_.push_back(std::make_unique<RunningGame>(*session_, kGameBinary, workingDirectory));
  return *games_.back();
}

RunningGame* GameTest::launchReady(const std::string& workingDirectory) {
  RunningGame& game = launch(workingDirectory);
  if (!game.waitForWindow()) {
    ADD_FAILURE() << "expected a viewable window titled \"Quillmoor\" from pid "
                  << game.process().pid() << ", got none within " << kWindowTimeout.count()
                  << " s; " << game.describeWindows();
    return nullptr;
  }
  if (!game.waitUntilReady()) {
    ADD_FAILURE() << "the game's window did not take the focus and answer a ping";
    return nullptr;
  }
  return &game;
}

::testing::AssertionResult GameTest::showsSteadily(RunningGame& game, const Frame& expected,
                                                   const std::string& what,
                                                   std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int matchesInARow = 0;
  std::chrono::steady_clock::time_point firstMatch;
  std::optional<Frame> last;
  while (std::chrono::steady_clock::now() < deadline) {
    last = game.screenshot();
    if (last && *last == expected) {
      const auto now = std::chrono::steady_clock::now();
      if (matchesInARow++ == 0) {
        firstMatch = now;
      }
      if (matchesInARow >= kSteadyScreenshots && now - firstMatch >= kSteadySpan) {
        return ::testing::AssertionSuccess();
      }
    } else {
      matchesInARow = 0;
    }
    std::this_thread::sleep_for(kScreenshotInterval);
  }
  if (!last) {
    return ::testing::AssertionFailure() << what << ": the window could not be read";
  }
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string stem = kArtifactDirectory + "/" + fileSafe(test->test_suite_name()) + "." +
                           fileSafe(test->name()) + "-" + fileSafe(what);
  std::filesystem::create_directories(kArtifactDirectory);
  savePng(expected, stem + "-expected.png");
  savePng(*last, stem + "-got.png");
  return ::testing::AssertionFailure()
         << what << ": not shown steadily within " << timeout.count()
         << " ms; last screenshot: " << compareFrames(expected, *last).describe() << " (saved as "
         << stem << "-{expected,got}.png)";
}

::testing::AssertionResult GameTest::exitsWith(RunningGame& game, int code,
                                               std::chrono::milliseconds timeout) {
  const std::optional<ExitStatus> status = game.process().waitForExit(timeout);
  if (!status) {
    return ::testing::AssertionFailure()
           << "expected exit code " << code << ", got: still running after " << timeout.count()
           << " ms";
  }
  if (!status->exited || status->code != code) {
    return ::testing::AssertionFailure()
           << "expected exit code " << code << ", got " << status->describe();
  }
  return ::testing::AssertionSuccess();
}

std::optional<int> GameTest::protagonistX(RunningGame& game, std::initializer_list<int> candidates,
                                          int y) {
  const std::optional<Frame> band = game.screenshot(ExpectedScreens::rowBand(y));
  if (!band) {
    return std::nullopt;
  }
  for (int x : candidates) {
    if (*band == screens_->conquestBand(x, y)) {
      return x;
    }
  }
  return std::nullopt;
}

std::optional<int> GameTest::waitForProtagonistAt(RunningGame& game,
                                                  std::initializer_list<int> candidates,
                                                  std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (const std::optional<int> x = protagonistX(game, candidates)) {
      return x;
    }
    std::this_thread::sleep_for(200us);
  }
  return std::nullopt;
}

}  // namespace e2e
