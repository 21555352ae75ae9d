// The screens as the player moves between them with Return, played through the real loop.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fresh_process.h"
#include "game_run.h"

namespace {

// Each screen draws its own background first, so these names are enough to tell which screen a
// frame showed.
const std::string kTitle = "title_back.png";
const std::string kConquest = "conquest_back.png";
const std::string kTerminal = "terminal_back.png";

// The background each frame starts with.
std::vector<std::string> backgrounds(int frames) {
  std::vector<std::string> got;
  for (int frame = 0; frame < frames; ++frame) {
    const std::vector<std::string> images = imagesInFrame(frame);
    // A frame without draws still adds an entry, so position n in the result stays frame n and a
    // gap cannot shift the frames after it.
    got.push_back(images.empty() ? "<nothing>" : images.front());
  }
  return got;
}

struct CycleCase {
  const char* behaviour;
  std::vector<std::string> keysDown;
  std::vector<std::string> backgrounds;
};

TEST(GameCycle, ReturnSwitchesScreensOnTheFrameAfterItIsPushed) {
  const std::vector<std::string> held(8, "Return");
  // A Return pushed in frame n still shows the old screen in n and the new one in n + 1. In the
  // first row the pushes in frames 0, 2, 4 and 6 change the background in frames 1, 3, 5 and 7.
  // The empty frames between them release the key, without which the later presses would count as
  // one long hold, as in the second row.
  const CycleCase cases[] = {
      {"a full round: title, conquest, terminal, title, conquest",
       {"Return", "", "Return", "", "Return", "", "Return", ""},
       {kTitle, kConquest, kConquest, kTerminal, kTerminal, kTitle, kTitle, kConquest}},
      {"holding Return switches once",
       held,
       {kTitle, kConquest, kConquest, kConquest, kConquest, kConquest, kConquest, kConquest}},
      {"arrows do nothing on the title and terminal screens",
       {"Up", "Down Left", "Right", "Return", "", "Return", "Up", "Left Right"},
       {kTitle, kTitle, kTitle, kTitle, kConquest, kConquest, kTerminal, kTerminal}},
  };
  for (const CycleCase& c : cases) {
    inFreshProcess([&] {
      runFrames(c.keysDown);
      // Asks for as many frames as the row has key entries, so expected backgrounds must have the
      // same length.
      EXPECT_EQ(backgrounds(static_cast<int>(c.keysDown.size())), c.backgrounds) << c.behaviour;
    });
  }
}

TEST(GameCycle, TitleAndTerminalDrawOnlyTheirBackground) {
  inFreshProcess([] {
    // Frames 0 to 2 are the title, 3 and 4 conquest, 5 and 6 the terminal. Return in frame 6 does
    // not show yet, because its switch belongs to frame 7.
    runFrames({"Up", "Right", "Return", "", "Return", "Left", "Return Down"});
    const std::vector<scripted::Draw> title = {{kTitle, 0, 0, 0}};
    const std::vector<scripted::Draw> terminal = {{kTerminal, 0, 0, 0}};
    EXPECT_EQ(scripted::drawsInFrame(0), title);
    EXPECT_EQ(scripted::drawsInFrame(1), title);
    EXPECT_EQ(scripted::drawsInFrame(5), terminal);
    EXPECT_EQ(scripted::drawsInFrame(6), terminal);
  });
}

TEST(GameCycle, ConquestDrawsBackgroundThenTheGridInRowOrderThenTheProtagonist) {
  inFreshProcess([] {
    runFrames({"Return", ""});
    // A '1' is drawn with move_area.png, a '0' with not_move_area.png.
    const char* const kGrid[9] = {"00011000", "01111110", "01111110", "01111110", "01111110",
                                  "01111110", "01111110", "01111110", "00011000"};
    std::vector<scripted::Draw> expected = {{kConquest, 0, 0, 0}};
    for (int row = 0; row < 9; ++row) {
      for (int column = 0; column < 8; ++column) {
        const bool movable = kGrid[row][column] == '1';
        // Tiles are 60 pixels apart, starting at x 180. Row 0, column 3 lands at 180 + 60 * 3 =
        // 360, y 0, the cell where the protagonist starts. The last tile, row 8, column 7, is at
        // 600, 480.
        expected.push_back(
            {movable ? "move_area.png" : "not_move_area.png", 180 + 60 * column, 60 * row, 0});
      }
    }
    expected.push_back({"protagonist_front.png", 360, 0, 0});
    // Comparing whole vectors also fixes the order, and with it what is drawn over what.
    EXPECT_EQ(scripted::drawsInFrame(1), expected);
  });
}

TEST(GameCycle, ReturnMidGlideAbandonsTheMoveAndTheNextVisitStartsAtTheStartCell) {
  inFreshProcess([] {
    //                  0         1   2        3         4   5         6   7         8
    runFrames({"Return", "", "Right", "Return", "", "Return", "", "Return", ""});
    const std::vector<std::string> expected = {
        kTitle, kConquest, kConquest, kConquest, kTerminal, kTerminal, kTitle, kTitle, kConquest};
    EXPECT_EQ(backgrounds(9), expected);
    // The protagonist is the last draw of a conquest frame. Return was pushed in this frame, yet
    // the glide still takes its second step, from 410 to 415.
    EXPECT_EQ(scripted::drawsInFrame(3).back(),
              (scripted::Draw{"protagonist_front.png", 415, 0, 0}));
    // A scene kept from the first visit would not stand at 360 here; the new visit begins at the
    // start cell with no glide left over.
    EXPECT_EQ(scripted::drawsInFrame(8).back(),
              (scripted::Draw{"protagonist_front.png", 360, 0, 0}));
  });
}

TEST(GameCycle, ArrowAndReturnTogetherMoveThisFrameAndLeaveTheNext) {
  inFreshProcess([] {
    runFrames({"Return", "", "Right Return", ""});
    // 410 is the first step of a glide from 360, so the arrow took effect in the same frame as
    // Return.
    EXPECT_EQ(scripted::drawsInFrame(2).back(),
              (scripted::Draw{"protagonist_front.png", 410, 0, 0}));
    EXPECT_EQ(imagesInFrame(3), std::vector<std::string>({kTerminal}));
  });
}

}  // namespace
