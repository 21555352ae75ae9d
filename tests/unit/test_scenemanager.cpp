// The scene manager's switching rules, and the managers' guard against a second instance.
#include <gtest/gtest.h>

#include "00_managementclasses/cimagemanager.h"
#include "00_managementclasses/cscenemanager.h"
#include "03_otherclasses/callkeysstate.h"
#include "fresh_process.h"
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

struct ChangeCase {
  SceneKind kind;
  int protagonistXAfter;  // 415: the glide goes on; 360: a fresh conquest scene
};

TEST(SceneManager, ChangeReplacesTheSceneOnlyForTitleConquestOrTerminal) {
  const ChangeCase cases[] = {
      {kSceneNone, 415},
      {static_cast<SceneKind>(4), 415},
      {static_cast<SceneKind>(-1), 415},
      {static_cast<SceneKind>(99), 415},
      {kSceneConquest, 360},  // the same kind still builds a fresh scene, once
  };
  for (const ChangeCase& c : cases) {
    inFreshProcess([&] {
      Stage stage({"Return", "", "Right", "", ""});
      stage.runFrame();  // title; Return asks for the conquest screen
      stage.runFrame();  // the conquest screen's first frame
      const int glideStart = stage.runFrame();
      ASSERT_EQ(protagonistX(glideStart), 410);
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
