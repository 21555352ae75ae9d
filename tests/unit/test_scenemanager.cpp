// The scene manager's switching rules, and the managers' guard against a second instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "00_managementclasses/cimagemanager.h"
#include "00_managementclasses/cscenemanager.h"
#include "03_otherclasses/callkeysstate.h"
#include "fresh_process.h"
#include "game_facts.h"
#include "game_run.h"
#include "stage.h"

namespace {

// Screen x of the protagonist in a frame, or -1 when it is not drawn.
int protagonistX(int frame) {
  for (const scripted::Draw& draw : scripted::drawsInFrame(frame)) {
    if (draw.image == "protagonist_front.png") {
      return draw.x;
    }
  }
  return -1;
}

// Screen x of the protagonist in the `frame`th frame of a glide to the right from the start.
constexpr int glidingRightX(int frame) {
  return facts::kStart.x + facts::glideOffset(frame);
}

struct ChangeCase {
  SceneKind kind;
  int protagonistXAfter;  // the glide's second frame: it goes on; the start: a fresh scene
};

TEST(SceneManager, ChangeReplacesTheSceneOnlyForTitleConquestOrTerminal) {
  const ChangeCase cases[] = {
      {kSceneNone, glidingRightX(1)},
      {static_cast<SceneKind>(4), glidingRightX(1)},
      {static_cast<SceneKind>(-1), glidingRightX(1)},
      {static_cast<SceneKind>(99), glidingRightX(1)},
      {kSceneConquest, facts::kStart.x},  // the same kind still builds a fresh scene, once
  };
  for (const ChangeCase& c : cases) {
    inFreshProcess([&] {
      Stage stage({"Return", "", "Right", "", ""});
      stage.runFrame();  // title; Return asks for the conquest screen
      stage.runFrame();  // the conquest screen's first frame
      const int glideStart = stage.runFrame();
      ASSERT_EQ(protagonistX(glideStart), glidingRightX(0));
      stage.scenes().change(c.kind);
      const int next = stage.runFrame();
      EXPECT_EQ(protagonistX(next), c.protagonistXAfter) << "change(" << c.kind << ")";
      const int after = stage.runFrame();
      EXPECT_NE(protagonistX(after), -1) << "the conquest scene must still be current";
    });
  }
}

TEST(SceneManager, ChangeToAnotherKindDrawsThatSceneInTheSameFrame) {
  inFreshProcess([] {
    Stage stage({"", ""});
    stage.runFrame();
    stage.scenes().change(kSceneTerminal);
    const int frame = stage.runFrame();
    EXPECT_EQ(scripted::drawsInFrame(frame),
              std::vector<scripted::Draw>({{"terminal_back.png", 0, 0, 0}}));
  });
}

// Return on the title asks for the conquest screen in the last frame before the window goes
// inactive. The switch is made at the start of the next frame the game runs, the first after
// the window is active again: not in the frame that asked, not a second time later (the
// glide started after it goes on undisturbed), whether Return was let go meanwhile or is
// still held.
struct AcrossInactivityCase {
  const char* returnWhenActiveAgain;
};

TEST(SceneManager, ASwitchAskedForJustBeforeTheWindowGoesInactiveIsMadeOnceWhenItIsBack) {
  const AcrossInactivityCase cases[] = {{""}, {"Return"}};
  for (const AcrossInactivityCase& c : cases) {
    inFreshProcess([&] {
      const std::string held = c.returnWhenActiveAgain;
      scripted::Script script;
      script.keysDown = {"", "Return", held, held + " Right", held + " Right", held};
      script.inactiveBefore = {2};
      EXPECT_EQ(runScript(std::move(script)).exitCode, 0);
      const std::string label = "Return " + std::string(held.empty() ? "let go" : "held") +
                                " while the window was inactive";

      std::vector<int> waitedInFrames;
      for (const scripted::Call& call : scripted::calls()) {
        if (call.op == scripted::Op::kWaitWhileInactive) {
          waitedInFrames.push_back(call.frame);
        }
      }
      ASSERT_EQ(waitedInFrames, std::vector<int>({2})) << label;
      EXPECT_EQ(imagesInFrame(1), std::vector<std::string>({"title_back.png"}))
          << label << ": the frame that asked still shows the title alone";
      const std::vector<std::string> firstBack = imagesInFrame(2);
      ASSERT_FALSE(firstBack.empty()) << label;
      EXPECT_EQ(firstBack.front(), "conquest_back.png") << label << ": first frame back";
      const int expectedX[] = {facts::kStart.x, glidingRightX(0), glidingRightX(1),
                               glidingRightX(2)};
      for (int frame = 2; frame <= 5; ++frame) {
        EXPECT_EQ(protagonistX(frame), expectedX[frame - 2]) << label << ", frame " << frame;
      }
    });
  }
}

#ifdef NDEBUG
TEST(SingleInstance, NeedsADebugBuild) {
  GTEST_SKIP() << "asserts are compiled out";
}
#else
TEST(SingleInstanceDeathTest, ASecondConstructionFailsAnAssertionNamingItsFile) {
  EXPECT_DEATH(
      {
        CImageManager first;
        CImageManager second;
      },
      "cimagemanager\\.cpp:[0-9]+: .*Assertion `false' failed");
  EXPECT_DEATH(
      {
        CSceneManager first;
        CSceneManager second;
      },
      "cscenemanager\\.cpp:[0-9]+: .*Assertion `false' failed");
  EXPECT_DEATH(
      {
        CAllKeysState first;
        CAllKeysState second;
      },
      "callkeysstate\\.cpp:[0-9]+: .*Assertion `false' failed");
}
#endif

}  // namespace
