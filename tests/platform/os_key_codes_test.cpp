// X key codes and Windows scan codes to SDL scancodes, and game codes back to their keys.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <SDL_keyboard.h>

#include "platform/platform.h"
#include "platform/sdl/os_key_codes.h"
#include "platform/sdl/sdl_keymap.h"

namespace platform {
namespace {

struct CodeCase {
  int osCode;
  SDL_Scancode expected;
};

// Key codes as Xvfb and Xorg's evdev keymap give them (xmodmap -pk).
TEST(OsKeyCodes, XKeycodesGiveThePhysicalKey) {
  const CodeCase cases[] = {
      {9, SDL_SCANCODE_ESCAPE},
      {36, SDL_SCANCODE_RETURN},
      {104, SDL_SCANCODE_KP_ENTER},
      {111, SDL_SCANCODE_UP},
      {116, SDL_SCANCODE_DOWN},
      {113, SDL_SCANCODE_LEFT},
      {114, SDL_SCANCODE_RIGHT},
      {80, SDL_SCANCODE_KP_8},
      {83, SDL_SCANCODE_KP_4},
      {38, SDL_SCANCODE_A},
      {51, SDL_SCANCODE_BACKSLASH},
      {94, SDL_SCANCODE_NONUSBACKSLASH},
      {96, SDL_SCANCODE_F12},
      {37, SDL_SCANCODE_LCTRL},
      {105, SDL_SCANCODE_RCTRL},
      {106, SDL_SCANCODE_KP_DIVIDE},
      {108, SDL_SCANCODE_RALT},
      {133, SDL_SCANCODE_LGUI},
      {135, SDL_SCANCODE_APPLICATION},
      {127, SDL_SCANCODE_PAUSE},
      // Out of X's range, unused, or keys the game has no code for.
      {0, SDL_SCANCODE_UNKNOWN},
      {8, SDL_SCANCODE_UNKNOWN},
      {92, SDL_SCANCODE_UNKNOWN},
      {93, SDL_SCANCODE_UNKNOWN},
      {121, SDL_SCANCODE_UNKNOWN},
      {255, SDL_SCANCODE_UNKNOWN},
      {-1, SDL_SCANCODE_UNKNOWN},
      {300, SDL_SCANCODE_UNKNOWN},
  };
  for (const CodeCase& key : cases) {
    EXPECT_EQ(scancodeForXKeycode(key.osCode), key.expected) << "X key code " << key.osCode;
  }
}

// Every key of a 105-key board can be read back from the X server, except the ISO key left
// of Return, which X numbers as the backslash key.
TEST(OsKeyCodes, EveryKeyTheGameKnowsHasAnXKeycode) {
  std::set<SDL_Scancode> reachable;
  for (int xKeycode = 0; xKeycode < 256; ++xKeycode) {
    reachable.insert(scancodeForXKeycode(xKeycode));
  }
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const auto key = static_cast<SDL_Scancode>(scancode);
    if (gameKeyCodeFor(key) != 0 && key != SDL_SCANCODE_NONUSHASH) {
      EXPECT_EQ(reachable.count(key), 1u) << "no X key code for " << SDL_GetScancodeName(key);
    }
  }
}

// Scan codes as MapVirtualKey gives them with MAPVK_VK_TO_VSC_EX.
TEST(OsKeyCodes, WindowsScanCodesGiveThePhysicalKey) {
  const CodeCase cases[] = {
      {0x01, SDL_SCANCODE_ESCAPE},
      {0x1C, SDL_SCANCODE_RETURN},
      {0xE04D, SDL_SCANCODE_RIGHT},
      {0x4D, SDL_SCANCODE_KP_6},
      {0xE048, SDL_SCANCODE_UP},
      {0x48, SDL_SCANCODE_KP_8},
      {0xE01D, SDL_SCANCODE_RCTRL},
      {0x1D, SDL_SCANCODE_LCTRL},
      {0xE035, SDL_SCANCODE_KP_DIVIDE},
      {0x2B, SDL_SCANCODE_BACKSLASH},
      {0x56, SDL_SCANCODE_NONUSBACKSLASH},
      // Nothing, Pause's E1 sequence, a byte no key of the board sends.
      {0x00, SDL_SCANCODE_UNKNOWN},
      {0xE11D, SDL_SCANCODE_UNKNOWN},
      {0x54, SDL_SCANCODE_UNKNOWN},
  };
  for (const CodeCase& key : cases) {
    EXPECT_EQ(scancodeForWindowsScanCode(static_cast<unsigned>(key.osCode)), key.expected)
        << "scan code 0x" << std::hex << key.osCode;
  }
}

// A virtual key Windows says is down, read as the physical keys behind it. With NumLock off
// keypad 8, 2, 4 and 6 send the arrows' virtual keys; the scan codes Windows reported decide.
TEST(OsKeyCodes, HeldWindowsVirtualKeysGiveThePhysicalKeys) {
  constexpr int kVkReturn = 0x0D, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
                kVkHome = 0x24, kVkNumpad8 = 0x68, kVkRightControl = 0xA3, kVkDivide = 0x6F;
  struct Case {
    const char* what;
    int virtualKey;
    unsigned mappedScanCode;
    std::vector<int> reportedDown;  // game key codes
    std::set<SDL_Scancode> expected;
  };
  const Case cases[] = {
      {"keypad 8, NumLock off", kVkUp, 0xE048, {0x48}, {SDL_SCANCODE_KP_8}},
      {"keypad 2, NumLock off", kVkDown, 0xE050, {0x50}, {SDL_SCANCODE_KP_2}},
      {"keypad 4, NumLock off", kVkLeft, 0xE04B, {0x4B}, {SDL_SCANCODE_KP_4}},
      {"keypad 6, NumLock off", kVkRight, 0xE04D, {0x4D}, {SDL_SCANCODE_KP_6}},
      {"keypad 7, NumLock off", kVkHome, 0xE047, {0x47}, {SDL_SCANCODE_KP_7}},
      {"keypad 8, mapped without E0", kVkUp, 0x48, {0x48}, {SDL_SCANCODE_KP_8}},
      {"Up", kVkUp, 0xE048, {0xC8}, {SDL_SCANCODE_UP}},
      {"Up and keypad 8 both", kVkUp, 0xE048, {0x48, 0xC8}, {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8}},
      {"Up held since before the game listened", kVkUp, 0xE048, {}, {SDL_SCANCODE_UP}},
      {"Up held from before, mapped without E0", kVkUp, 0x48, {}, {SDL_SCANCODE_UP}},
      {"Right, another key reported", kVkRight, 0xE04D, {0x48}, {SDL_SCANCODE_RIGHT}},
      {"keypad 8, NumLock on", kVkNumpad8, 0x48, {0x48}, {SDL_SCANCODE_KP_8}},
      {"Return", kVkReturn, 0x1C, {}, {SDL_SCANCODE_RETURN}},
      {"right Control, mapped without E0", kVkRightControl, 0x1D, {}, {SDL_SCANCODE_RCTRL}},
      {"keypad divide, mapped without E0", kVkDivide, 0x35, {}, {SDL_SCANCODE_KP_DIVIDE}},
      {"no scan code", 0xFF, 0, {}, {}},
  };
  for (const Case& c : cases) {
    ReportedWindowsKeys reported{};
    for (const int code : c.reportedDown) {
      reported[code] = true;
    }
    std::set<SDL_Scancode> got;
    for (const SDL_Scancode key :
         scancodesForHeldWindowsKey(c.virtualKey, c.mappedScanCode, reported)) {
      if (key != SDL_SCANCODE_UNKNOWN) {
        got.insert(key);
      }
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

// From code to key and back gives the code again; from key to code and back gives the key,
// but for the second key of a shared code.
TEST(OsKeyCodes, GameCodesAndTheirKeysGoBothWays) {
  for (int code = 0; code < kKeyCodeCount; ++code) {
    const SDL_Scancode key = scancodeForGameKeyCode(code);
    if (key != SDL_SCANCODE_UNKNOWN) {
      EXPECT_EQ(gameKeyCodeFor(key), code) << "code 0x" << std::hex << code;
    }
  }
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const auto key = static_cast<SDL_Scancode>(scancode);
    const int code = gameKeyCodeFor(key);
    if (code == 0) {
      EXPECT_EQ(scancodeForGameKeyCode(code), SDL_SCANCODE_UNKNOWN);
      continue;
    }
    const SDL_Scancode expected = key == SDL_SCANCODE_KP_ENTER    ? SDL_SCANCODE_RETURN
                                  : key == SDL_SCANCODE_NONUSHASH ? SDL_SCANCODE_BACKSLASH
                                                                  : key;
    EXPECT_EQ(scancodeForGameKeyCode(code), expected) << SDL_GetScancodeName(key);
  }
  for (int code : {-1, kKeyCodeCount, 0x54}) {
    EXPECT_EQ(scancodeForGameKeyCode(code), SDL_SCANCODE_UNKNOWN) << "code " << code;
  }
}

}  // namespace
}  // namespace platform
