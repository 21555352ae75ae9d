// The keys down right now on Windows: each virtual key's physical state, by its scan code.
#include <windows.h>

#include "platform/host/host.h"
#include "platform/sdl/os_key_codes.h"

namespace platform {
namespace {

// Keys Windows names by a virtual key whose scan code it may give without the E0 prefix
// (the cursor and editing blocks would read as the keypad's).
bool isExtendedKey(int virtualKey) {
  switch (virtualKey) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_DIVIDE:
      return true;
    default:
      return false;
  }
}

// Either-side Shift, Control and Alt repeat what their sided keys say, and Pause shares a
// scan byte with Num Lock.
bool standsForAnotherKey(int virtualKey) {
  return virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU ||
         virtualKey == VK_PAUSE;
}

}  // namespace

bool readHeldKeys(SDL_Window* /*window*/, HeldScancodes& held) {
  held.fill(false);
  for (int virtualKey = 1; virtualKey < 256; ++virtualKey) {
    if (standsForAnotherKey(virtualKey) || (GetAsyncKeyState(virtualKey) & 0x8000) == 0) {
      continue;
    }
    unsigned scanCode = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC_EX);
    if (scanCode != 0 && isExtendedKey(virtualKey)) {
      scanCode = 0xE000 | (scanCode & 0xFF);
    }
    const SDL_Scancode scancode = scancodeForWindowsScanCode(scanCode);
    if (scancode != SDL_SCANCODE_UNKNOWN) {
      held[scancode] = true;
    }
  }
  return true;
}

}  // namespace platform
