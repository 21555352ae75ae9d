// Every host; may use SDL.
// The tables from X key codes and Windows scan codes to SDL's scancodes.
#include "platform/sdl/os_key_codes.h"

#include <algorithm>
#include <iterator>

#include "platform/sdl/sdl_keymap.h"

namespace platform {
namespace {

// X adds 8 to every Linux input code, which keeps codes 0 to 7 out of use.
constexpr int kXKeycodeOffset = 8;
// Linux numbers the keys of the original keyboard (up to F12) by their set-1 scan byte.
constexpr int kLastScanByteInputCode = 88;
constexpr unsigned kExtendedPrefix = 0xE0;
constexpr int kExtendedBit = 0x80;

struct InputCodeKey {
  int inputCode;
  SDL_Scancode scancode;
};

// The later keys, which Linux numbers in an order of its own.
constexpr InputCodeKey kLaterInputCodes[] = {
    {96, SDL_SCANCODE_KP_ENTER},     {97, SDL_SCANCODE_RCTRL},   {98, SDL_SCANCODE_KP_DIVIDE},
    {99, SDL_SCANCODE_PRINTSCREEN},  {100, SDL_SCANCODE_RALT},   {102, SDL_SCANCODE_HOME},
    {103, SDL_SCANCODE_UP},          {104, SDL_SCANCODE_PAGEUP}, {105, SDL_SCANCODE_LEFT},
    {106, SDL_SCANCODE_RIGHT},       {107, SDL_SCANCODE_END},    {108, SDL_SCANCODE_DOWN},
    {109, SDL_SCANCODE_PAGEDOWN},    {110, SDL_SCANCODE_INSERT}, {111, SDL_SCANCODE_DELETE},
    {119, SDL_SCANCODE_PAUSE},       {125, SDL_SCANCODE_LGUI},   {126, SDL_SCANCODE_RGUI},
    {127, SDL_SCANCODE_APPLICATION},
};

// Windows's virtual keys (winuser.h) of the keys that are extended everywhere, and of the
// cursor block, whose keys the keypad also sends while NumLock is off.
constexpr int kCursorBlockVirtualKeys[] = {0x21, 0x22, 0x23, 0x24, 0x25,
                                           0x26, 0x27, 0x28, 0x2D, 0x2E};
constexpr int kOtherExtendedVirtualKeys[] = {0xA3, 0xA5, 0x5B, 0x5C, 0x5D, 0x6F};

template <std::size_t N>
bool isOneOf(int virtualKey, const int (&keys)[N]) {
  return std::find(std::begin(keys), std::end(keys), virtualKey) != std::end(keys);
}

}  // namespace

SDL_Scancode scancodeForXKeycode(int xKeycode) {
  const int inputCode = xKeycode - kXKeycodeOffset;
  if (inputCode <= 0) {
    return SDL_SCANCODE_UNKNOWN;
  }
  if (inputCode <= kLastScanByteInputCode) {
    return scancodeForGameKeyCode(inputCode);
  }
  const auto* const key =
      std::find_if(std::begin(kLaterInputCodes), std::end(kLaterInputCodes),
                   [inputCode](const InputCodeKey& later) { return later.inputCode == inputCode; });
  return key == std::end(kLaterInputCodes) ? SDL_SCANCODE_UNKNOWN : key->scancode;
}

SDL_Scancode scancodeForWindowsScanCode(unsigned scanCode) {
  const unsigned prefix = scanCode >> 8;
  const int scanByte = static_cast<int>(scanCode & 0xFF);
  if (prefix == 0) {
    return scancodeForGameKeyCode(scanByte);
  }
  if (prefix == kExtendedPrefix) {
    return scancodeForGameKeyCode(scanByte | kExtendedBit);
  }
  return SDL_SCANCODE_UNKNOWN;
}

std::array<SDL_Scancode, 2> scancodesForHeldWindowsKey(int virtualKey, unsigned mappedScanCode,
                                                       const ReportedWindowsKeys& reported) {
  const int scanByte = static_cast<int>(mappedScanCode & 0x7F);
  if (mappedScanCode == 0) {
    return {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN};
  }
  // MapVirtualKey does not always mark these as extended; left as it gives them, they would
  // read as the keypad's keys.
  if (isOneOf(virtualKey, kOtherExtendedVirtualKeys)) {
    return {scancodeForGameKeyCode(scanByte | kExtendedBit), SDL_SCANCODE_UNKNOWN};
  }
  if (!isOneOf(virtualKey, kCursorBlockVirtualKeys)) {
    return {scancodeForWindowsScanCode(mappedScanCode), SDL_SCANCODE_UNKNOWN};
  }
  const int keypadCode = scanByte;
  const int cursorCode = scanByte | kExtendedBit;
  const bool keypadDown = reported[keypadCode];
  const bool cursorDown = reported[cursorCode] || !keypadDown;
  return {keypadDown ? scancodeForGameKeyCode(keypadCode) : SDL_SCANCODE_UNKNOWN,
          cursorDown ? scancodeForGameKeyCode(cursorCode) : SDL_SCANCODE_UNKNOWN};
}

}  // namespace platform
