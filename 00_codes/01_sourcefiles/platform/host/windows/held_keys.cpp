// Windows host; may use SDL and the Win32 API.
// The keys down right now on Windows: each virtual key's physical state, by its scan code.
// Where one virtual key stands for two keys (keypad 8 and Up with NumLock off), the scan codes
// Windows reported as raw input since the game's window became active tell which one is down;
// a key held from before then counts as the cursor key. Raw input is asked for only while the
// window is active and only for it: what is typed into other programs never reaches the game.
#include <SDL_system.h>
#include <SDL_syswm.h>
#include <windows.h>

#include "platform/host/held_keys.h"
#include "platform/sdl/os_key_codes.h"

namespace platform {
namespace {

constexpr USHORT kGenericDesktopUsagePage = 0x01;
constexpr USHORT kKeyboardUsage = 0x06;
constexpr int kExtendedBit = 0x80;

// The window raw keyboard input is sent to, and the keys it reported down, by scan code.
struct RawKeyboard {
  HWND listeningWindow = nullptr;
  ReportedWindowsKeys reportedDown{};
};

// One for the process, as Windows has one raw-input registration per process and keyboard.
RawKeyboard rawKeyboard;

// Either-side Shift, Control and Alt repeat what their sided keys say, and Pause shares a
// scan byte with Num Lock.
bool standsForAnotherKey(int virtualKey) {
  return virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU ||
         virtualKey == VK_PAUSE;
}

// Runs for every message SDL takes from the queue, before SDL handles it.
void noteRawKeyboardInput(void* userdata, void* /*window*/, unsigned int message, Uint64 /*wParam*/,
                          Sint64 lParam) {
  if (message != WM_INPUT) {
    return;
  }
  RAWINPUT input{};
  UINT size = sizeof input;
  if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size,
                      sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1) ||
      input.header.dwType != RIM_TYPEKEYBOARD) {
    return;
  }
  const RAWKEYBOARD& key = input.data.keyboard;
  if ((key.Flags & RI_KEY_E1) != 0 || key.MakeCode == 0 || key.MakeCode >= kExtendedBit) {
    return;
  }
  const int code = key.MakeCode | ((key.Flags & RI_KEY_E0) != 0 ? kExtendedBit : 0);
  static_cast<RawKeyboard*>(userdata)->reportedDown[code] = (key.Flags & RI_KEY_BREAK) == 0;
}

// Asks for the keyboard's raw input into the game's window, which Windows sends only while
// that window is in the foreground (no RIDEV_INPUTSINK). Asked for anew at each activation
// and for a window made anew (the layer started again), with nothing reported yet.
void listenToTheKeyboard(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.info.win.window == rawKeyboard.listeningWindow) {
    return;
  }
  const RAWINPUTDEVICE keyboard{kGenericDesktopUsagePage, kKeyboardUsage, 0, info.info.win.window};
  rawKeyboard.reportedDown.fill(false);
  if (RegisterRawInputDevices(&keyboard, 1, sizeof keyboard) != FALSE) {
    rawKeyboard.listeningWindow = info.info.win.window;
    SDL_SetWindowsMessageHook(noteRawKeyboardInput, &rawKeyboard);
  }
}

}  // namespace

// Called as the window loses the keyboard and before it goes. Keys let go of meanwhile are
// reported to no one, so what was reported is forgotten. The registration is the process's,
// and SDL keeps its message hook across a stop: both would outlive the window, and a window
// made anew with the same handle would be taken as the one already listened to.
void stopReadingHeldKeys() {
  if (rawKeyboard.listeningWindow == nullptr) {
    return;
  }
  SDL_SetWindowsMessageHook(nullptr, nullptr);
  const RAWINPUTDEVICE keyboard{kGenericDesktopUsagePage, kKeyboardUsage, RIDEV_REMOVE, nullptr};
  RegisterRawInputDevices(&keyboard, 1, sizeof keyboard);
  rawKeyboard = RawKeyboard{};
}

bool readHeldKeys(SDL_Window* window, HeldScancodes& held) {
  listenToTheKeyboard(window);
  held.fill(false);
  for (int virtualKey = 1; virtualKey < 256; ++virtualKey) {
    if (standsForAnotherKey(virtualKey) || (GetAsyncKeyState(virtualKey) & 0x8000) == 0) {
      continue;
    }
    const unsigned scanCode = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC_EX);
    for (const SDL_Scancode key :
         scancodesForHeldWindowsKey(virtualKey, scanCode, rawKeyboard.reportedDown)) {
      if (key != SDL_SCANCODE_UNKNOWN) {
        held[key] = true;
      }
    }
  }
  return true;
}

}  // namespace platform
