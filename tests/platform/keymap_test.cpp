// The SDL scancode -> game key code table: the codes the game uses, and a full board.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <SDL_keyboard.h>

#include "platform/sdl/sdl_keymap.h"

namespace platform {
namespace {

struct KeyCase {
  SDL_Scancode scancode;
  int expectedCode;
};

TEST(SdlKeymap, KeysTheGameReadsGiveTheirCodes) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_RETURN, 0x1C},
      {SDL_SCANCODE_KP_ENTER, 0x1C}, {SDL_SCANCODE_UP, 0xC8},
      {SDL_SCANCODE_DOWN, 0xD0},     {SDL_SCANCODE_LEFT, 0xCB},
      {SDL_SCANCODE_RIGHT, 0xCD},    {SDL_SCANCODE_KP_8, 0x48},
      {SDL_SCANCODE_KP_2, 0x50},     {SDL_SCANCODE_KP_4, 0x4B},
      {SDL_SCANCODE_KP_6, 0x4D},     {SDL_SCANCODE_A, 0x1E},
      {SDL_SCANCODE_LCTRL, 0x1D},    {SDL_SCANCODE_RCTRL, 0x9D},
      {SDL_SCANCODE_SLASH, 0x35},    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
      {SDL_SCANCODE_F12, 0x58},      {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
      {SDL_SCANCODE_UNKNOWN, 0},     {SDL_SCANCODE_F24, 0},
      {SDL_NUM_SCANCODES, 0},
  };
  for (const KeyCase& key : cases) {
    EXPECT_EQ(gameKeyCodeFor(key.scancode), key.expectedCode)
        << SDL_GetScancodeName(key.scancode) << " (scancode " << key.scancode << ")";
  }
}

// Scancodes are USB HID usages: 4..101 and the eight modifiers are exactly the keys of a
// 105-key board (both ISO extras included).
TEST(SdlKeymap, EveryKeyOfAFullBoardHasACode) {
  std::vector<int> boardScancodes;
  for (int scancode = SDL_SCANCODE_A; scancode <= SDL_SCANCODE_APPLICATION; ++scancode) {
    boardScancodes.push_back(scancode);
  }
  for (int scancode = SDL_SCANCODE_LCTRL; scancode <= SDL_SCANCODE_RGUI; ++scancode) {
    boardScancodes.push_back(scancode);
  }
  for (int scancode : boardScancodes) {
    EXPECT_NE(gameKeyCodeFor(static_cast<SDL_Scancode>(scancode)), 0)
        << "no code for " << SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
  }
}

// Two keys sharing a code would make one act as the other; only the pairs the game means to
// merge may share.
TEST(SdlKeymap, OnlyTheEnterKeysAndTheBackslashKeysShareACode) {
  std::map<int, std::vector<SDL_Scancode>> keysPerCode;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const int code = gameKeyCodeFor(static_cast<SDL_Scancode>(scancode));
    if (code != 0) {
      keysPerCode[code].push_back(static_cast<SDL_Scancode>(scancode));
    }
  }
  const std::map<int, std::vector<SDL_Scancode>> sharedOnPurpose = {
      {0x1C, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}},
      {0x2B, {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH}},
  };
  for (const auto& [code, scancodes] : keysPerCode) {
    const auto shared = sharedOnPurpose.find(code);
    if (shared != sharedOnPurpose.end()) {
      EXPECT_EQ(scancodes, shared->second) << "code 0x" << std::hex << code;
    } else {
      EXPECT_EQ(scancodes.size(), 1u) << "code 0x" << std::hex << code << " given by "
                                      << scancodes.size() << " keys, expected 1";
    }
  }
}

}  // namespace
}  // namespace platform
