// Keys already down when the window becomes active, at launch or coming back from another
// window, count as held: the game acts on them at once, and their auto-repeat is no new press.
#include <thread>
#include <vector>

#include "game_test.h"

namespace e2e {
namespace {

enum class HeldFrom {
  kBeforeLaunch,    // down before the game starts
  kTitleScreen,     // pressed on the title screen, once the game shows it
  kConquestScreen,  // pressed on the conquest screen, once the game shows it
};

// Where the protagonist stands on the conquest screen.
struct Cell {
  int x, y;
};

// A key held until the conquest screen shows the protagonist at `at`, then let go.
struct Step {
  const char* key;
  Cell at;
};

struct HeldKeyCase {
  const char* name;
  const char* key;
  HeldFrom heldFrom;
  bool throughFocusLoss;  // another window takes the focus and gives it back while held
  // With auto-repeat off a key the game missed stays missed; on, its repeat would be taken
  // for a new press.
  bool autoRepeat;
  bool exitsWithZero;  // else the game shows the conquest screen with the protagonist at `held`
  Cell held;
  // Once let go, a new press of the key must act: a held key the game took from the system,
  // whose release the window's own events never carried, must not stay held.
  bool nextPressSwitchesScreen;  // else the protagonist walks on to `next`
  Cell next;
  // From the conquest screen's first frame to where the key goes down, one key at a time (no
  // key twice in a row: a press right after its own release could pass for the key held on).
  std::vector<Step> steps;
};

// A failure names the case, not its bytes.
void PrintTo(const HeldKeyCase& heldCase, std::ostream* out) {
  *out << heldCase.name;
}

constexpr Cell kStart{kStartX, kStartY};
constexpr Cell kNoCell{-1, -1};
// The cell `right` columns to the right of the start cell and `down` rows below it.
constexpr Cell fromStart(int right, int down) {
  return {kStartX + right * kTile, kStartY + down * kTile};
}

// Every arrow and both Enter keys. Each arrow held through a focus loss walks exactly one
// tile: under Windows the key state's virtual key must be taken back to the arrow's own
// (extended) scan code, not the keypad key that shares it. One case to a row, so that the
// table reads as one.
// clang-format off
const HeldKeyCase kHeldKeyCases[] = {
    {"EscapeHeldAtLaunchQuitsBeforeTheFirstFrame", "Escape", HeldFrom::kBeforeLaunch, false, false,
     true, kNoCell, false, kNoCell, {}},
    {"ReturnHeldAtLaunchSwitchesToConquestOnce", "Return", HeldFrom::kBeforeLaunch, false, false,
     false, kStart, true, kNoCell, {}},
    {"KeypadEnterHeldAtLaunchSwitchesToConquestOnce", "KP_Enter", HeldFrom::kBeforeLaunch, false,
     false, false, kStart, true, kNoCell, {}},
    {"RightHeldThroughFocusLossWalksOneTile", "Right", HeldFrom::kConquestScreen, true, true,
     false, fromStart(1, 0), false, fromStart(2, 0), {}},
    {"RightHeldThroughFocusLossWithoutRepeatWalksOneTile", "Right", HeldFrom::kConquestScreen,
     true, false, false, fromStart(1, 0), false, fromStart(2, 0), {}},
    {"DownHeldThroughFocusLossWalksOneTile", "Down", HeldFrom::kConquestScreen, true, true,
     false, fromStart(0, 1), false, fromStart(0, 2), {}},
    {"LeftHeldThroughFocusLossWalksOneTile", "Left", HeldFrom::kConquestScreen, true, true,
     false, fromStart(0, 1), false, fromStart(-1, 1),
     {{"Down", fromStart(0, 1)}, {"Right", fromStart(1, 1)}}},
    {"UpHeldThroughFocusLossWalksOneTile", "Up", HeldFrom::kConquestScreen, true, true,
     false, fromStart(1, 1), false, fromStart(1, 0),
     {{"Down", fromStart(0, 1)}, {"Right", fromStart(1, 1)}, {"Down", fromStart(1, 2)}}},
    {"ReturnHeldThroughFocusLossStaysOnConquest", "Return", HeldFrom::kTitleScreen, true, true,
     false, kStart, true, kNoCell, {}},
    {"KeypadEnterHeldThroughFocusLossStaysOnConquest", "KP_Enter", HeldFrom::kTitleScreen, true,
     true, false, kStart, true, kNoCell, {}},
};
// clang-format on

class HeldKeyTest : public GameTest, public ::testing::WithParamInterface<HeldKeyCase> {
 protected:
  // Every screenshot over the span shows `expected`, and still once a frame has read every
  // key event sent in it: nothing moves on, not even for a frame. The span is the check: the
  // X server sends auto-repeats by the clock, however slowly the game runs, and a game that
  // took none of them yet would show nothing changed.
  ::testing::AssertionResult staysOn(RunningGame& game, const Frame& expected,
                                     const std::string& what, std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      const std::optional<Frame> shot = game.screenshot();
      if (!shot) {
        return ::testing::AssertionFailure() << what << ": the window could not be read";
      }
      if (!(*shot == expected)) {
        return ::testing::AssertionFailure()
               << what << ": the window changed: " << describeDifference(expected, *shot, what);
      }
    }
    if (!game.framesHaveRun(1)) {
      return ::testing::AssertionFailure() << what << ": no frame read the keys after the span";
    }
    const std::optional<Frame> shot = game.screenshot();
    if (!shot) {
      return ::testing::AssertionFailure() << what << ": the window could not be read";
    }
    if (!(*shot == expected)) {
      return ::testing::AssertionFailure()
             << what << ": the window changed once a frame read the keys sent over the span: "
             << describeDifference(expected, *shot, what);
    }
    return ::testing::AssertionSuccess();
  }
};

// Long enough for a dozen auto-repeats, and for the glide or switch one of them would start.
constexpr auto kRepeatWatch = 1s;

TEST_P(HeldKeyTest, ActsOnceOnAKeyHeldWhenTheWindowBecomesActive) {
  const HeldKeyCase& heldCase = GetParam();
  XClient& client = session_->client();
  client.setAutoRepeat(heldCase.autoRepeat);

  RunningGame* game = nullptr;
  if (heldCase.heldFrom == HeldFrom::kBeforeLaunch) {
    if (const auto why = gameLaunch().whyNot(Limit::kWineKeysAtLaunch)) {
      GTEST_SKIP() << *why;
    }
    client.keyDown(heldCase.key);
    if (heldCase.exitsWithZero) {
      RunningGame& quitting = launch();
      EXPECT_TRUE(exitsWith(quitting, 0)) << "with " << heldCase.key << " held from the start";
      EXPECT_EQ(quitting.framesPresented(), 0u) << "frames presented before quitting";
      client.keyUp(heldCase.key);
      return;
    }
    game = launchReady();
    ASSERT_NE(game, nullptr);
  } else {
    game = launchReady();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(showsSteadily(*game, screens_->title(), "title"));
    if (heldCase.heldFrom == HeldFrom::kConquestScreen) {
      ASSERT_TRUE(pressUntilShown(*game, "Return", screens_->conquest(kStartX), "conquest"));
      for (const Step& step : heldCase.steps) {
        ASSERT_TRUE(pressUntilShown(*game, step.key, screens_->conquest(step.at.x, step.at.y),
                                    std::string("on the way, ") + step.key));
      }
    }
    client.keyDown(heldCase.key);
  }
  const Frame& expected = screens_->conquest(heldCase.held.x, heldCase.held.y);
  ASSERT_TRUE(showsSteadily(*game, expected, std::string(heldCase.key) + " held"));

  if (heldCase.throughFocusLoss) {
    ASSERT_TRUE(game->loseFocus()) << "the game's window kept the focus";
    ASSERT_TRUE(game->restore()) << "openbox did not give the focus back";
  }
  EXPECT_TRUE(staysOn(*game, expected, std::string(heldCase.key) + " still held", kRepeatWatch));
  // Up until a frame has read it, so that the press after the watch is a new one however
  // slowly the game runs.
  EXPECT_TRUE(game->releaseKey(heldCase.key)) << "no frame read " << heldCase.key << " up";
  EXPECT_TRUE(staysOn(*game, expected, std::string(heldCase.key) + " let go", kRepeatWatch));
  EXPECT_TRUE(game->tapKey(heldCase.key)) << "no frame read the new press";
  EXPECT_TRUE(showsSteadily(*game,
                            heldCase.nextPressSwitchesScreen
                                ? screens_->terminal()
                                : screens_->conquest(heldCase.next.x, heldCase.next.y),
                            std::string(heldCase.key) + " pressed again"));
  // Still running and answering, so the checks above saw a live game.
  EXPECT_TRUE(game->ping()) << "the game stopped answering";
}

INSTANTIATE_TEST_SUITE_P(WindowBecomesActive, HeldKeyTest, ::testing::ValuesIn(kHeldKeyCases),
                         [](const ::testing::TestParamInfo<HeldKeyCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
