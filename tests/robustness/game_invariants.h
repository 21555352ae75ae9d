// What must hold in every frame of the game however the keys are mashed, checked from the
// keys that were down and the draws the frame recorded.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "scripted_platform.h"

class GameInvariants {
 public:
  enum class Screen { kTitle, kConquest, kTerminal };

  struct Tally {
    long frames = 0;
    std::array<long, 3> framesOnScreen{};  // by Screen
    long screenSwitches = 0;
    long glidesFromAPress = 0;
    long glidesFromTheQueue = 0;
    long pressesWhileGliding = 0;  // arrow presses that went into the queue
  };

  // Checks the next frame; frames must come in order from 0. Gives one line per broken
  // rule, each naming the frame; empty when everything holds.
  std::vector<std::string> check(int frame, const std::vector<int>& keysDown,
                                 const std::vector<scripted::Draw>& draws);

  const Tally& tally() const { return tally_; }

 private:
  struct Position {
    int x;
    int y;
  };
  struct Glide {
    int direction = -1;  // 0 up, 1 down, 2 left, 3 right; -1 idle
    int framesIn = 0;    // 0 in the frame it starts; the frame after its last step ends it
  };

  void checkScreenShape(Screen screen, const std::vector<scripted::Draw>& draws);
  void checkProtagonist(const scripted::Draw& protagonist, bool enteredThisFrame);
  bool wasPushed(int code) const;
  int firstPushedArrow() const;
  void fail(const std::string& what);

  int frame_ = -1;
  std::array<bool, 256> downBefore_{};
  std::array<bool, 256> downNow_{};
  Screen screen_ = Screen::kTitle;
  bool returnPushedLastFrame_ = false;
  Position protagonist_{0, 0};
  Glide glide_;
  int queued_ = -1;
  std::vector<std::string> failures_;
  Tally tally_;
};
