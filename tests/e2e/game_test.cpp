// The end-to-end fixture: session set-up, steady-frame checks and failure pictures.
#include "game_test.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <thread>

namespace e2e {

namespace {

// A frame counts as shown when this many screenshots in a row, spread over at least this
// long (several frames of the game), all match it: a screen flickering through others can't
// pass by luck.
constexpr int kSteadyScreenshots = 3;
constexpr auto kSteadySpan = 100ms;
constexpr auto kScreenshotInterval = 15ms;
// Another picture shown this long, and still shown with nothing presented once frames have
// run after it, is where the game rests: the expected one will not come.
constexpr auto kSettleSpan = 500ms;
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
  screens_->conquestBand(kStartX, kStartY);
  for (int x : glideRightFrom(kStartX)) {
    screens_->conquestBand(x, kStartY);
    screens_->conquestBand(x + kTile, kStartY);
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

RunningGame& GameTest::launch(const std::optional<std::string>& workingDirectory) {
  const GameLaunch& settings = gameLaunch();
  const bool alone = std::none_of(games_.begin(), games_.end(),
                                  [](auto& game) { return game->process().isRunning(); });
  if (alone && !settings.resetCommand.empty()) {
    LaunchOptions reset;
    reset.arguments = settings.resetCommand;
    reset.outputFile = session_->scratchDirectory() + "/reset.log";
    ChildProcess resetting(reset);
    if (!resetting.waitForExit(kExitTimeout)) {
      ADD_FAILURE() << "the reset command " << settings.resetCommand.front() << " still ran after "
                    << kExitTimeout.count() << " ms";
    }
  }
  games_.push_back(std::make_unique<RunningGame>(*session_, settings,
                                                 workingDirectory.value_or(settings.directory)));
  return *games_.back();
}

RunningGame* GameTest::launchReady(const std::optional<std::string>& workingDirectory) {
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

std::string GameTest::savePictures(const Frame& expected, const Frame& got,
                                   const std::string& what) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return saveBoth(expected, got,
                  kArtifactDirectory + "/" + fileSafe(test->test_suite_name()) + "." +
                      fileSafe(test->name()) + "-" + fileSafe(what));
}

std::string GameTest::describeDifference(const Frame& expected, const Frame& got,
                                         const std::string& what) {
  const FrameDifference difference = compareFrames(expected, got);
  std::string described = difference.describe();
  if (difference.mismatchedPixels > 0 && expected.width == kScreenWidth &&
      expected.height == kScreenHeight) {
    described += " (first " + facts::placeOf(difference.firstX, difference.firstY) + ")";
  }
  return described + "; saved as " + savePictures(expected, got, what);
}

bool GameTest::restsOn(RunningGame& game, const Frame& picture) {
  // Twice over, for a build whose frames are told from the drawings on the screen (the
  // Windows build under Wine), which a busy X server may show some frames late.
  for (int round = 0; round < 2; ++round) {
    const std::size_t shown = game.framesPresented();
    if (!game.framesHaveRun(3)) {
      return false;
    }
    const std::optional<Frame> shot = game.screenshot();
    if (!shot || !(*shot == picture) || game.framesPresented() != shown) {
      return false;
    }
  }
  return true;
}

::testing::AssertionResult GameTest::showsSteadily(RunningGame& game, const Frame& expected,
                                                   const std::string& what,
                                                   std::chrono::milliseconds timeout) {
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + timeout;
  int matchesInARow = 0;
  std::chrono::steady_clock::time_point firstMatch;
  std::optional<Frame> last;
  // Another picture seen on every screenshot since `otherSince`.
  std::optional<Frame> other;
  int otherInARow = 0;
  std::chrono::steady_clock::time_point otherSince;
  while (std::chrono::steady_clock::now() < deadline) {
    last = game.screenshot();
    const auto now = std::chrono::steady_clock::now();
    if (last && *last == expected) {
      otherInARow = 0;
      if (matchesInARow++ == 0) {
        firstMatch = now;
      }
      if (matchesInARow >= kSteadyScreenshots && now - firstMatch >= kSteadySpan) {
        return ::testing::AssertionSuccess();
      }
    } else {
      matchesInARow = 0;
      if (last && other && *last == *other) {
        ++otherInARow;
      } else {
        other = last;
        otherInARow = last ? 1 : 0;
        otherSince = now;
      }
      // The game at rest on another picture will not show this one: say so now, not at the
      // timeout.
      if (otherInARow >= kSteadyScreenshots && now - otherSince >= kSettleSpan &&
          restsOn(game, *other)) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        return ::testing::AssertionFailure()
               << what << ": the game came to rest on another picture after " << waited.count()
               << " ms: " << describeDifference(expected, *other, what);
      }
    }
    std::this_thread::sleep_for(kScreenshotInterval);
  }
  if (!last) {
    return ::testing::AssertionFailure() << what << ": the window could not be read";
  }
  return ::testing::AssertionFailure()
         << what << ": not shown steadily within " << timeout.count()
         << " ms; last screenshot: " << describeDifference(expected, *last, what);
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

::testing::AssertionResult GameTest::pressUntilShown(RunningGame& game, const char* keyName,
                                                     const Frame& expected,
                                                     const std::string& what) {
  game.keyDown(keyName);
  ::testing::AssertionResult shown = showsSteadily(game, expected, what);
  if (!game.releaseKey(keyName) && shown) {
    return ::testing::AssertionFailure()
           << what << ": shown, but no frame read " << keyName << " up after its release";
  }
  return shown;
}

::testing::AssertionResult GameTest::pressUntilExit(RunningGame& game, const char* keyName,
                                                    int code) {
  game.keyDown(keyName);
  ::testing::AssertionResult exited = exitsWith(game, code);
  game.keyUp(keyName);
  return exited;
}

std::optional<int> GameTest::protagonistX(RunningGame& game, const std::vector<int>& candidates,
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
                                                  const std::vector<int>& candidates,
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

std::optional<int> GameTest::settledProtagonistX(RunningGame& game,
                                                 const std::vector<int>& candidates) {
  const auto deadline = std::chrono::steady_clock::now() + kFrameTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::size_t shown = game.framesPresented();
    const std::optional<int> x = protagonistX(game, candidates);
    if (!x) {
      continue;
    }
    // Still there, and nothing shown, once three frames updated after the reading could have
    // been shown, however slowly the game runs: it has stopped. Every frame of a glide moves
    // it but the one that ends it (a queued tile starts in the next) and, after a restore,
    // the first frame drawn afresh, which shows it where it stood; a game at rest shows no
    // frame at all. Without the present shim (the Windows build under Wine) frames are told
    // by their drawings, which a busy X server may put on the screen some frames late: a
    // reading the same twice may then be a late screen, but not one that nothing changed.
    if (!game.framesHaveRun(3)) {
      return std::nullopt;
    }
    if (game.framesPresented() == shown && protagonistX(game, candidates) == x) {
      return x;
    }
  }
  return std::nullopt;
}

std::optional<int> GameTest::stopAtGlideFrame(RunningGame& game, const char* keyName,
                                              const std::vector<int>& glideXs) {
  // A frame already begun may show the old position, and the next one the first of the glide.
  constexpr int kSteps = 3;
  game.process().sendSignal(SIGSTOP);
  game.keyDown(keyName);
  for (int step = 0; step < kSteps; ++step) {
    if (game.stepOneFrame() == 0) {
      break;
    }
    // Stopped, the game changes the screen no further: what the row shows now is its frame.
    if (const std::optional<int> x = protagonistX(game, glideXs)) {
      return x;
    }
  }
  game.process().sendSignal(SIGCONT);
  return std::nullopt;
}

std::optional<std::vector<int>> GameTest::stepFrames(RunningGame& game, std::size_t frames,
                                                     const std::vector<int>& candidates,
                                                     std::optional<int> until) {
  std::vector<int> seen;
  while (seen.size() < frames && (!until || seen.empty() || seen.back() != *until)) {
    const std::size_t shown = game.stepOneFrame();
    if (shown == 0) {
      break;
    }
    if (shown > 1) {
      game.process().sendSignal(SIGCONT);
      return std::nullopt;
    }
    // Stopped after its present returned, the game's frame is on the screen.
    seen.push_back(protagonistX(game, candidates).value_or(0));
  }
  return seen;
}

::testing::AssertionResult GameTest::walkBackToStart(RunningGame& game, const char* keyName,
                                                     const std::vector<int>& restXs) {
  game.keyUp(keyName);
  std::optional<int> x = settledProtagonistX(game, restXs);
  while (x && *x > kStartX) {
    const int back = *x - kTile;
    if (!pressUntilShown(game, "Left", screens_->conquest(back), "walking back")) {
      return ::testing::AssertionFailure() << "could not walk back from x " << *x;
    }
    x = back;
  }
  if (!x) {
    return ::testing::AssertionFailure() << "the protagonist did not come to rest";
  }
  return ::testing::AssertionSuccess();
}

bool GameTest::releaseDuringGlide(RunningGame& game, const char* keyName,
                                  const std::vector<int>& glideXs) {
  game.keyUp(keyName);
  // Once the ping is answered, the frame that took the release has at least begun, and the
  // window shows that frame or the one before it: a later glide position than the one read
  // now was drawn by that frame or a later one, after it read the keys.
  if (!game.ping()) {
    return false;
  }
  const std::optional<int> taken = protagonistX(game, glideXs);
  if (!taken) {
    return false;
  }
  const auto later = std::find(glideXs.begin(), glideXs.end(), *taken) + 1;
  if (later == glideXs.end()) {
    return false;
  }
  return waitForProtagonistAt(game, std::vector<int>(later, glideXs.end())).has_value();
}

}  // namespace e2e
