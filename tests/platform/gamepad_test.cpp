// Game controllers through the real SDL layer, played with SDL's virtual pads: buttons and
// the left stick as key codes, sharing codes with the keyboard and other pads, plugging in
// and out, and what a pause does to a held button.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "03_otherclasses/keycodes.h"
#include "platform/platform.h"
#include "platform/sdl/pad_stick.h"
#include "platform/sdl/sdl_test_access.h"
#include "started_platform.h"
#include "virtual_pad.h"

namespace platform::testing {
namespace {

// The codes the game reacts to, by the game's own names.
using keycode::kDown;
using keycode::kEscape;
using keycode::kLeft;
using keycode::kReturn;
using keycode::kRight;
using keycode::kUp;

// The codes that are down, as both readKeyboard and isKeyDown see them.
std::vector<int> codesDown() {
  const KeySnapshot snapshot = snapshotNow();
  std::vector<int> down;
  for (int code = 0; code < kKeyCodeCount; ++code) {
    EXPECT_EQ(snapshot[code] == 1, isKeyDown(code))
        << "readKeyboard and isKeyDown disagree on 0x" << std::hex << code;
    EXPECT_LE(snapshot[code], 1) << "code 0x" << std::hex << code << " left unwritten";
    if (snapshot[code] == 1) {
      down.push_back(code);
    }
  }
  return down;
}

std::vector<int> codes(std::initializer_list<int> list) {
  return std::vector<int>(list);
}

void pump() {
  ASSERT_EQ(pumpEvents(), 0);
}

const char* nameOf(SDL_GameControllerButton button) {
  const char* name = SDL_GameControllerGetStringForButton(button);
  return name != nullptr ? name : "(unnamed button)";
}

class Pads : public StartedPlatform {
 protected:
  void SetUp() override {
    StartedPlatform::SetUp();
    ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "the layer did not start pads";
  }

  // A pad plugged in, and seen by the layer.
  VirtualPad& plugIn() {
    VirtualPad& pad = pads_.emplace_back();
    EXPECT_TRUE(pad.isPlugged());
    pump();
    return pad;
  }

 private:
  std::list<VirtualPad> pads_;  // a list, so that a pad never moves
};

TEST_F(Pads, EachButtonGivesItsKeyCodeAndNoOther) {
  struct Case {
    SDL_GameControllerButton button;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, {kReturn}},
      {SDL_CONTROLLER_BUTTON_B, {}},
      {SDL_CONTROLLER_BUTTON_X, {}},
      {SDL_CONTROLLER_BUTTON_Y, {}},
      {SDL_CONTROLLER_BUTTON_BACK, {kEscape}},
      {SDL_CONTROLLER_BUTTON_GUIDE, {}},
      {SDL_CONTROLLER_BUTTON_START, {kReturn}},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, {}},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, {}},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {}},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, {kUp}},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {kDown}},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {kLeft}},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {kRight}},
      {SDL_CONTROLLER_BUTTON_MISC1, {}},
      {SDL_CONTROLLER_BUTTON_PADDLE1, {}},
      {SDL_CONTROLLER_BUTTON_PADDLE2, {}},
      {SDL_CONTROLLER_BUTTON_PADDLE3, {}},
      {SDL_CONTROLLER_BUTTON_PADDLE4, {}},
      {SDL_CONTROLLER_BUTTON_TOUCHPAD, {}},
  };
  static_assert(std::size(cases) == SDL_CONTROLLER_BUTTON_MAX, "every button has a case");
  VirtualPad& pad = plugIn();
  for (const Case& c : cases) {
    pad.press(c.button);
    pump();
    EXPECT_EQ(codesDown(), c.expected) << nameOf(c.button) << " held";
    pad.release(c.button);
    pump();
    EXPECT_EQ(codesDown(), codes({})) << nameOf(c.button) << " let go";
  }
}

TEST_F(Pads, TheLeftStickGivesOneArrowAndTheOtherAxesNothing) {
  struct Tilt {
    SDL_GameControllerAxis axis;
    int value;
  };
  struct Case {
    const char* what;
    std::vector<Tilt> tilts;
    std::vector<int> expected;
  };
  const int press = PadStick::kPressMark;
  const Case cases[] = {
      {"left stick right", {{SDL_CONTROLLER_AXIS_LEFTX, press}}, {kRight}},
      {"left stick left", {{SDL_CONTROLLER_AXIS_LEFTX, -press}}, {kLeft}},
      {"left stick up", {{SDL_CONTROLLER_AXIS_LEFTY, -32768}}, {kUp}},
      {"left stick down", {{SDL_CONTROLLER_AXIS_LEFTY, 32767}}, {kDown}},
      {"left stick just short of right", {{SDL_CONTROLLER_AXIS_LEFTX, press - 1}}, {}},
      {"left stick on a diagonal, mostly up",
       {{SDL_CONTROLLER_AXIS_LEFTX, 20000}, {SDL_CONTROLLER_AXIS_LEFTY, -25000}},
       {kUp}},
      {"right stick",
       {{SDL_CONTROLLER_AXIS_RIGHTX, 32767}, {SDL_CONTROLLER_AXIS_RIGHTY, -32768}},
       {}},
      {"both triggers",
       {{SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767}},
       {}},
  };
  VirtualPad& pad = plugIn();
  for (const Case& c : cases) {
    for (const Tilt& tilt : c.tilts) {
      pad.tilt(tilt.axis, tilt.value);
    }
    pump();
    EXPECT_EQ(codesDown(), c.expected) << c.what;
    for (const Tilt& tilt : c.tilts) {
      pad.tilt(tilt.axis, 0);
    }
    pump();
    EXPECT_EQ(codesDown(), codes({})) << c.what << ", centred again";
  }
}

TEST_F(Pads, TheStickLetsGoOnlyUnderTheLowerMark) {
  VirtualPad& pad = plugIn();
  pad.tilt(SDL_CONTROLLER_AXIS_LEFTY, 30000);
  pump();
  EXPECT_EQ(codesDown(), codes({kDown})) << "pushed down";
  pad.tilt(SDL_CONTROLLER_AXIS_LEFTY, PadStick::kReleaseMark);
  pump();
  EXPECT_EQ(codesDown(), codes({kDown})) << "back between the marks";
  pad.tilt(SDL_CONTROLLER_AXIS_LEFTY, PadStick::kReleaseMark - 1);
  pump();
  EXPECT_EQ(codesDown(), codes({})) << "under the release mark";
  pad.tilt(SDL_CONTROLLER_AXIS_LEFTY, PadStick::kPressMark - 1);
  pump();
  EXPECT_EQ(codesDown(), codes({})) << "between the marks again, from below";
}

// Every way of holding Return and Right: a code is down while any of them holds it.
TEST_F(Pads, ACodeStaysDownWhileAnySourceHoldsIt) {
  VirtualPad& pad = plugIn();
  VirtualPad& otherPad = plugIn();
  struct Source {
    const char* name;
    std::function<void()> hold;
    std::function<void()> letGo;
  };
  const Source sources[] = {
      {"Return key", [] { pushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN); },
       [] { pushKey(SDL_KEYUP, SDL_SCANCODE_RETURN); }},
      {"pad A", [&] { pad.press(SDL_CONTROLLER_BUTTON_A); },
       [&] { pad.release(SDL_CONTROLLER_BUTTON_A); }},
      {"pad Start", [&] { pad.press(SDL_CONTROLLER_BUTTON_START); },
       [&] { pad.release(SDL_CONTROLLER_BUTTON_START); }},
      {"Right key", [] { pushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT); },
       [] { pushKey(SDL_KEYUP, SDL_SCANCODE_RIGHT); }},
      {"pad D-pad right", [&] { pad.press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); },
       [&] { pad.release(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }},
      {"pad stick right", [&] { pad.tilt(SDL_CONTROLLER_AXIS_LEFTX, 30000); },
       [&] { pad.tilt(SDL_CONTROLLER_AXIS_LEFTX, 0); }},
      {"other pad D-pad right", [&] { otherPad.press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); },
       [&] { otherPad.release(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }},
  };
  enum { kReturnKey, kPadA, kPadStart, kRightKey, kPadDpad, kPadStick, kOtherPadDpad };
  struct Case {
    int code;
    std::vector<int> heldInOrder;
    std::vector<int> letGoInOrder;
  };
  const Case cases[] = {
      {kReturn, {kReturnKey, kPadA}, {kReturnKey, kPadA}},
      {kReturn, {kReturnKey, kPadA}, {kPadA, kReturnKey}},
      {kReturn, {kPadA, kPadStart}, {kPadA, kPadStart}},
      {kRight, {kRightKey, kPadDpad}, {kPadDpad, kRightKey}},
      {kRight, {kPadDpad, kPadStick}, {kPadDpad, kPadStick}},
      {kRight, {kPadStick, kPadDpad}, {kPadStick, kPadDpad}},
      {kRight, {kPadDpad, kOtherPadDpad}, {kPadDpad, kOtherPadDpad}},
      {kRight,
       {kRightKey, kPadDpad, kPadStick, kOtherPadDpad},
       {kOtherPadDpad, kRightKey, kPadStick, kPadDpad}},
  };
  for (const Case& c : cases) {
    std::string story;
    for (int source : c.heldInOrder) {
      sources[source].hold();
      story += std::string(" +") + sources[source].name;
    }
    pump();
    EXPECT_EQ(codesDown(), codes({c.code})) << story;
    for (std::size_t released = 0; released < c.letGoInOrder.size(); ++released) {
      sources[c.letGoInOrder[released]].letGo();
      story += std::string(" -") + sources[c.letGoInOrder[released]].name;
      pump();
      const bool lastOne = released + 1 == c.letGoInOrder.size();
      EXPECT_EQ(codesDown(), lastOne ? codes({}) : codes({c.code})) << story;
    }
  }
}

TEST_F(Pads, APadPluggedInWhileRunningWorksAtOnceEvenWithAButtonHeld) {
  pump();
  VirtualPad pad;
  ASSERT_TRUE(pad.isPlugged());
  pad.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  pump();
  EXPECT_EQ(codesDown(), codes({kUp})) << "held as it came in";
  pad.press(SDL_CONTROLLER_BUTTON_A);
  pump();
  EXPECT_EQ(codesDown(), codes({kReturn, kUp}));
}

TEST_F(Pads, UnpluggingAPadLetsGoOfWhatItHeldAndOnlyThat) {
  VirtualPad& pad = plugIn();
  VirtualPad& otherPad = plugIn();
  pad.press(SDL_CONTROLLER_BUTTON_A);
  pad.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  pad.tilt(SDL_CONTROLLER_AXIS_LEFTY, -30000);
  otherPad.press(SDL_CONTROLLER_BUTTON_A);
  pump();
  ASSERT_EQ(codesDown(), codes({kReturn, kUp, kLeft}));
  pad.unplug();
  pump();
  EXPECT_EQ(codesDown(), codes({kReturn})) << "the other pad still holds A";
  otherPad.release(SDL_CONTROLLER_BUTTON_A);
  pump();
  EXPECT_EQ(codesDown(), codes({}));
  otherPad.press(SDL_CONTROLLER_BUTTON_BACK);
  pump();
  EXPECT_EQ(codesDown(), codes({kEscape})) << "the remaining pad plays on";
  otherPad.unplug();
  pump();
  EXPECT_EQ(codesDown(), codes({})) << "last pad gone";
}

// SDL lets go of an unplugged pad's buttons itself before it says the pad is gone; the layer
// must not depend on it.
TEST_F(Pads, ARemovalAnnouncedAloneStillLetsGo) {
  VirtualPad& pad = plugIn();
  pad.press(SDL_CONTROLLER_BUTTON_START);
  pad.tilt(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  pump();
  ASSERT_EQ(codesDown(), codes({kReturn, kLeft}));
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = pad.id();
  ASSERT_EQ(SDL_PushEvent(&removed), 1) << SDL_GetError();
  pump();
  EXPECT_EQ(codesDown(), codes({}));
}

// A pad SDL knows no layout for plays nothing, until the player describes it in
// SDL_GAMECONTROLLERCONFIG (read as the layer starts), as the README tells.
TEST_F(Pads, AnUnknownPadPlaysOnceGivenAMappingInTheEnvironment) {
  constexpr int kRawStart = 2;
  constexpr int kRawSelect = 0;
  std::string guid;
  {
    VirtualPad unknown(SDL_JOYSTICK_TYPE_UNKNOWN);
    ASSERT_TRUE(unknown.isPlugged());
    pump();
    unknown.press(kRawStart);
    pump();
    EXPECT_EQ(codesDown(), codes({})) << "a pad without a layout";
    guid = unknown.guid();
  }
  stop();
  // Mappings name a pad without the check sum of its name that SDL 2.26 puts in characters
  // 5 to 8 of the GUID it reports; with it, the mapping would never match.
  guid.replace(4, 4, "0000");
  const std::string mapping = guid + ",Player's own pad,start:b" + std::to_string(kRawStart) +
                              ",back:b" + std::to_string(kRawSelect) + ",";
  setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
  const int started = start();
  unsetenv("SDL_GAMECONTROLLERCONFIG");
  ASSERT_EQ(started, 0);
  VirtualPad described(SDL_JOYSTICK_TYPE_UNKNOWN);
  ASSERT_TRUE(described.isPlugged());
  pump();
  described.press(kRawStart);
  pump();
  EXPECT_EQ(codesDown(), codes({kReturn})) << mapping;
  described.release(kRawStart);
  described.press(kRawSelect);
  pump();
  EXPECT_EQ(codesDown(), codes({kEscape})) << mapping;
}

// Events as the controller would send them for a tap shorter than a frame (a virtual pad
// cannot make one, since SDL reads its state only once per pump): the frame sees the press,
// the next one sees it let go.
TEST_F(Pads, APressAndReleaseBetweenTwoFramesCountsForThatFrame) {
  VirtualPad& pad = plugIn();
  const auto pushButton = [&pad](Uint32 type, SDL_GameControllerButton button) {
    SDL_Event event{};
    event.type = type;
    event.cbutton.which = pad.id();
    event.cbutton.button = static_cast<Uint8>(button);
    event.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  };
  const auto pushAxis = [&pad](SDL_GameControllerAxis axis, int value) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = pad.id();
    event.caxis.axis = static_cast<Uint8>(axis);
    event.caxis.value = static_cast<Sint16>(value);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  };
  struct Case {
    const char* what;
    std::function<void()> tap;
    int code;
  };
  const Case cases[] = {
      {"A tapped",
       [&] {
         pushButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
         pushButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A);
       },
       kReturn},
      {"D-pad right tapped",
       [&] {
         pushButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
         pushButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
       },
       kRight},
      {"stick flicked left and back",
       [&] {
         pushAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
         pushAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
       },
       kLeft},
  };
  for (const Case& c : cases) {
    c.tap();
    pump();
    EXPECT_TRUE(isKeyDown(c.code)) << c.what << ": before the frame's read";
    const KeySnapshot frame = snapshotNow();
    for (int code = 0; code < kKeyCodeCount; ++code) {
      EXPECT_EQ(frame[code], code == c.code ? 1 : 0)
          << c.what << ": the frame's read, code 0x" << std::hex << code;
    }
    pump();
    EXPECT_EQ(codesDown(), codes({})) << c.what << ": the next frame";
  }
}

TEST_F(Pads, LosingFocusLetsGoOfKeysButNotOfPadButtons) {
  VirtualPad& pad = plugIn();
  pad.press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  pump();
  ASSERT_EQ(codesDown(), codes({kReturn, kRight}));
  pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  pump();
  EXPECT_EQ(codesDown(), codes({kRight}));
}

// The paused game reads no pad until it wakes; the player brings the window back by an event
// of its own. Display-less drivers only keep the window's flags, so showing it from the
// player's thread is safe there.

constexpr Sint32 kShowWindowCode = 0x51;

int showWindowWhenAsked(void* /*data*/, SDL_Event* event) {
  if (event->type == SDL_USEREVENT && event->user.code == kShowWindowCode) {
    SDL_ShowWindow(testaccess::window());
  }
  return 1;
}

void askToShowTheWindow() {
  SDL_Event show{};
  show.type = SDL_USEREVENT;
  show.user.code = kShowWindowCode;
  SDL_PushEvent(&show);
}

// A button held through a pause is the same press afterwards; and on coming back the pads
// are taken as they stand, even where an event was lost on the way.
TEST_F(Pads, AfterAPauseThePadsReadAsTheyReallyStand) {
  VirtualPad& pad = plugIn();
  pad.press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  pad.press(SDL_CONTROLLER_BUTTON_A);
  pump();
  ASSERT_EQ(codesDown(), codes({kReturn, kRight}));
  // A release that never happened: the layer's table now disagrees with the pad.
  SDL_Event strayRelease{};
  strayRelease.type = SDL_CONTROLLERBUTTONUP;
  strayRelease.cbutton.which = pad.id();
  strayRelease.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  strayRelease.cbutton.state = SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&strayRelease), 1);
  pump();
  ASSERT_EQ(codesDown(), codes({kRight}));

  SDL_AddEventWatch(showWindowWhenAsked, nullptr);
  SDL_HideWindow(testaccess::window());
  bool paused = false;
  std::thread player([&paused] {
    paused = pauseHasBegun();
    askToShowTheWindow();
  });
  const int result = pumpEvents();
  player.join();
  SDL_DelEventWatch(showWindowWhenAsked, nullptr);

  EXPECT_TRUE(paused) << "the paused game kept SDL updating the pads";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(SDL_GetWindowFlags(testaccess::window()) & SDL_WINDOW_HIDDEN, 0u);
  EXPECT_EQ(codesDown(), codes({kReturn, kRight}))
      << "Right held throughout, A held by the pad whatever the events said";
}

// While paused the layer leaves the pads alone (SDL would poll them every millisecond); what
// they did meanwhile counts, as they then stand, once the game wakes.
TEST_F(Pads, WhatThePadsDidDuringAPauseCountsOnWaking) {
  using Change = std::function<void(std::optional<VirtualPad> & pad)>;
  struct Case {
    const char* what;
    bool padHoldsRightBefore;
    Change duringThePause;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"a pad plugged in with A held", false,
       [](std::optional<VirtualPad>& pad) {
         pad.emplace();
         pad->press(SDL_CONTROLLER_BUTTON_A);
       },
       codes({kReturn})},
      {"the pad holding Right pulled out", true,
       [](std::optional<VirtualPad>& pad) { pad->unplug(); }, codes({})},
      {"A pressed and held", true,
       [](std::optional<VirtualPad>& pad) { pad->press(SDL_CONTROLLER_BUTTON_A); },
       codes({kReturn, kRight})},
      {"A pressed and let go", true,
       [](std::optional<VirtualPad>& pad) {
         pad->press(SDL_CONTROLLER_BUTTON_A);
         pad->release(SDL_CONTROLLER_BUTTON_A);
       },
       codes({kRight})},
  };
  SDL_AddEventWatch(showWindowWhenAsked, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<VirtualPad> pad;
    if (c.padHoldsRightBefore) {
      pad.emplace();
      pad->press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
      pump();
      ASSERT_EQ(codesDown(), codes({kRight}));
    }
    SDL_HideWindow(testaccess::window());
    bool paused = false;
    std::thread player([&c, &pad, &paused] {
      paused = pauseHasBegun();
      if (paused) {
        c.duringThePause(pad);
      }
      askToShowTheWindow();
    });
    const int result = pumpEvents();
    player.join();
    EXPECT_TRUE(paused) << "the paused game kept SDL updating the pads";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(codesDown(), c.expected);
    if (pad && pad->isPlugged()) {
      pad->unplug();
    }
    pump();
  }
  SDL_DelEventWatch(showWindowWhenAsked, nullptr);
}

}  // namespace
}  // namespace platform::testing
