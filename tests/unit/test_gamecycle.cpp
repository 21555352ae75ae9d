// The screens as the player moves between them with Return, played through the real loop.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "first_difference.h"
#include "fresh_process.h"
#include "game_facts.h"
#include "game_run.h"

namespace {

// The background of the screen Return leads to after `presses` presses from the start.
std::string afterReturns(int presses) {
  return facts::backgroundOf(facts::screenAfterReturns(presses));
}

const std::string kTitle = facts::backgroundOf("title");
const std::string kConquest = facts::backgroundOf("conquest");
const std::string kTerminal = facts::backgroundOf("terminal");
const std::string kProtagonist = "protagonist_front.png";

// The background each of these frames must start with: the first screen's, and after each
// new Return press (down in a frame, up in the one before) the next screen's, a frame later.
std::vector<std::string> expectedBackgrounds(const std::vector<std::string>& keysDown) {
  // The background is pushed before this frame's keys are looked at, which gives the one-frame
  // delay. For "Return", "Return", "", "Return" the press counts used are 0, 1, 1, 1; the second
  // press, in the last frame, would only show in a fifth.
  std::vector<std::string> expected;
  int presses = 0;
  bool downBefore = false;
  for (const std::string& keys : keysDown) {
    expected.push_back(afterReturns(presses));
    // Spaces are added at both ends so that Return matches as a whole name wherever it stands in
    // the list, as in "Right Return" or "Return" alone.
    const bool down = (" " + keys + " ").find(" Return ") != std::string::npos;
    presses += down && !downBefore ? 1 : 0;
    downBefore = down;
  }
  return expected;
}

// The background each frame starts with.
std::vector<std::string> backgrounds(int frames) {
  std::vector<std::string> got;
  for (int frame = 0; frame < frames; ++frame) {
    const std::vector<std::string> images = imagesInFrame(frame);
    // A frame without draws gets a placeholder, so it shows up as a difference at its own index
    // instead of front() being called on an empty list.
    got.push_back(images.empty() ? "<nothing>" : images.front());
  }
  return got;
}

// Both lists need one entry per frame: the check reads as many frames as there are key entries,
// and sameInOrder also fails when the lengths differ.
struct CycleCase {
  const char* behaviour;
  std::vector<std::string> keysDown;
  std::vector<std::string> backgrounds;
};

TEST(GameCycle, ReturnSwitchesScreensOnTheFrameAfterItIsPushed) {
  const std::vector<std::string> held(8, "Return");
  const CycleCase cases[] = {
      {"a full round and one screen more",
       {"Return", "", "Return", "", "Return", "", "Return", ""},
       {afterReturns(0), afterReturns(1), afterReturns(1), afterReturns(2), afterReturns(2),
        afterReturns(3), afterReturns(3), afterReturns(4)}},
      {"holding Return switches once",
       held,
       {afterReturns(0), afterReturns(1), afterReturns(1), afterReturns(1), afterReturns(1),
        afterReturns(1), afterReturns(1), afterReturns(1)}},
      {"arrows do nothing on the screens without the grid",
       {"Up", "Down Left", "Right", "Return", "", "Return", "Up", "Left Right"},
       {afterReturns(0), afterReturns(0), afterReturns(0), afterReturns(0), afterReturns(1),
        afterReturns(1), afterReturns(2), afterReturns(2)}},
  };
  for (const CycleCase& c : cases) {
    // Capturing by reference is sound here because the parent waits for the child before the loop
    // moves on. A failing case reaches the parent as a non-zero exit status, and the remaining
    // cases still run.
    inFreshProcess([&] {
      runFrames(c.keysDown);
      EXPECT_TRUE(
          sameInOrder(c.backgrounds, backgrounds(static_cast<int>(c.keysDown.size())), "frame"))
          << c.behaviour;
    });
  }
}

TEST(GameCycle, TitleAndTerminalDrawOnlyTheirBackground) {
  inFreshProcess([] {
    // Return pressed on every screen until the terminal shows, arrows between.
    std::vector<std::string> keysDown = {"Up", "Right"};
    int presses = 0;
    // The "Left" after each Return also releases it, so the next one counts as a new press. With n
    // presses the last Return of this loop falls in frame 2n and the terminal first shows in frame
    // 2n + 1, which is last - 1 once the closing entry is added.
    while (facts::screenAfterReturns(presses) != "terminal") {
      keysDown.insert(keysDown.end(), {"Return", "Left"});
      ++presses;
    }
    // Return is pushed again here, yet this frame must still show the terminal, since a switch
    // only appears a frame later.
    keysDown.push_back("Return Down");
    runFrames(keysDown);
    const std::vector<scripted::Draw> title = {{kTitle, 0, 0, 0}};
    const std::vector<scripted::Draw> terminal = {{kTerminal, 0, 0, 0}};
    EXPECT_TRUE(sameInOrder(title, scripted::drawsInFrame(0), "draw")) << "first frame";
    EXPECT_TRUE(sameInOrder(title, scripted::drawsInFrame(1), "draw")) << "arrows on the title";
    const int last = static_cast<int>(keysDown.size()) - 1;
    EXPECT_TRUE(sameInOrder(terminal, scripted::drawsInFrame(last - 1), "draw"))
        << "the terminal's first frame";
    EXPECT_TRUE(sameInOrder(terminal, scripted::drawsInFrame(last), "draw"))
        << "arrows on the terminal";
  });
}

TEST(GameCycle, ConquestDrawsBackgroundThenTheGridInRowOrderThenTheProtagonist) {
  inFreshProcess([] {
    runFrames({"Return", ""});
    std::vector<scripted::Draw> expected = {{kConquest, 0, 0, 0}};
    for (int row = 0; row < facts::kGridRows; ++row) {
      for (int column = 0; column < facts::kGridColumns; ++column) {
        const facts::Position at = facts::cellPosition(row, column);
        expected.push_back(
            {facts::isBlocked(row, column) ? "not_move_area.png" : "move_area.png", at.x, at.y, 0});
      }
    }
    expected.push_back({kProtagonist, facts::kStart.x, facts::kStart.y, 0});
    // Maps an index in the expected list back to the screen: 0 is the background, and the cells
    // follow from 1 in row order, so draw 1 is cell 0 at row 0, column 0. Whatever comes after the
    // last cell is the protagonist.
    const auto whereIs = [](std::size_t draw) -> std::string {
      if (draw == 0) {
        return "the background";
      }
      const int cell = static_cast<int>(draw) - 1;
      if (cell >= facts::kGridCells) {
        return "the protagonist";
      }
      return "the grid's cell at row " + std::to_string(cell / facts::kGridColumns) + ", column " +
             std::to_string(cell % facts::kGridColumns);
    };
    EXPECT_TRUE(sameInOrder(expected, scripted::drawsInFrame(1), "draw", whereIs));
  });
}

TEST(GameCycle, ReturnMidGlideAbandonsTheMoveAndTheNextVisitStartsAtTheStartCell) {
  inFreshProcess([] {
    // Return on the conquest screen mid-glide, then round the cycle back to it.
    std::vector<std::string> keysDown = {"Return", "", "Right", "Return", ""};
    // Starts at 2 because the keys above already hold two presses, in frames 0 and 3. Each further
    // round adds a press and a release, so the script ends on the first frame of the new conquest
    // visit, before any arrow could move the protagonist.
    int presses = 2;
    while (facts::screenAfterReturns(presses) != "conquest") {
      keysDown.insert(keysDown.end(), {"Return", ""});
      ++presses;
    }
    runFrames(keysDown);
    const int last = static_cast<int>(keysDown.size()) - 1;
    EXPECT_TRUE(sameInOrder(expectedBackgrounds(keysDown), backgrounds(last + 1), "frame"));
    EXPECT_EQ(imagesInFrame(last).front(), kConquest) << "back on the conquest screen";
    // The protagonist is drawn last, so back() picks it out. Right went down in frame 2, which
    // shows offset 0, so frame 3 shows offset 1. The parentheses around the Draw keep the macro
    // from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(
        scripted::drawsInFrame(3).back(),
        (scripted::Draw{kProtagonist, facts::kStart.x + facts::glideOffset(1), facts::kStart.y, 0}))
        << "the glide's second frame, in which Return is pushed";
    EXPECT_EQ(scripted::drawsInFrame(last).back(),
              (scripted::Draw{kProtagonist, facts::kStart.x, facts::kStart.y, 0}))
        << "the next visit";
  });
}

TEST(GameCycle, ArrowAndReturnTogetherMoveThisFrameAndLeaveTheNext) {
  inFreshProcess([] {
    runFrames({"Return", "", "Right Return", ""});
    EXPECT_EQ(scripted::drawsInFrame(2).back(),
              (scripted::Draw{kProtagonist, facts::kStart.x + facts::glideOffset(0),
                              facts::kStart.y, 0}));
    // Comparing the whole list, not just its front, also proves that no grid cell or protagonist
    // is still drawn after the switch.
    EXPECT_EQ(imagesInFrame(3), std::vector<std::string>({afterReturns(2)}));
  });
}

}  // namespace
