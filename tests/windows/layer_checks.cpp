// The Windows layer's own cases, run under Wine by scripts/test-windows.sh: a lock that
// cannot be made is told apart from another copy, a stopped layer leaves no raw keyboard
// registration behind, so a start after a stop listens to its own window, a Direct3D 9 device
// in order says the presents reach the screen, and the game reads the keyboard only while its
// window is active: a key typed into another program reaches it not at all; the frame pacer's
// clock sleeps on a high-resolution timer where Windows has one and never wakes before the
// deadline asked. Prints one "PASS name" or "FAIL name<TAB>expected<TAB>got" line per check,
// then "DONE". Started with --typist, it is that other program instead.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lock_outcome_name.h"
#include "platform/host/desktop/frame_clock.h"
#include "platform/host/drawing_device.h"
#include "platform/host/single_instance.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_test_access.h"

// Windows 10's high-resolution timer flag, newer than the headers of some tool chains.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

using platform::LockOutcome;
using platform::lockOutcomeName;

constexpr const wchar_t* kLockName = L"Local\\Quillmoor.SingleInstance";
constexpr USHORT kGenericDesktopUsagePage = 0x01;
constexpr USHORT kKeyboardUsage = 0x06;
constexpr const wchar_t* kTypistClass = L"QuillmoorTypist";
constexpr DWORD kPatienceMilliseconds = 10000;

int failures = 0;

void check(bool passed, const char* name, const std::string& expected, const std::string& got) {
  if (passed) {
    std::printf("PASS %s\n", name);
  } else {
    ++failures;
    std::printf("FAIL %s\t%s\t%s\n", name, expected.c_str(), got.c_str());
  }
  std::fflush(stdout);
}

// Something that is no mutex holds the lock's name: the game cannot lock, and says why, in
// the system's words; it is not told another copy runs.
void checkALockThatCannotBeMade() {
  HANDLE squatter = CreateEventW(nullptr, FALSE, FALSE, kLockName);
  SDL_ClearError();
  const LockOutcome outcome = platform::acquireSingleInstanceLock();
  const std::string error = SDL_GetError();
  CloseHandle(squatter);
  check(outcome == LockOutcome::kCannotLock,
        "an event holding the lock's name: cannot lock, not another copy", "cannot lock",
        lockOutcomeName(outcome));
  check(error.find("cannot make the single-copy mutex: ") != std::string::npos &&
            error.size() > std::string("cannot make the single-copy mutex: ").size(),
        "the lock's error gives the system's reason", "cannot make the single-copy mutex: ...",
        error);
  const LockOutcome afterwards = platform::acquireSingleInstanceLock();
  platform::releaseSingleInstanceLock();
  check(afterwards == LockOutcome::kTaken, "the name freed, the lock is taken", "taken",
        lockOutcomeName(afterwards));
}

// This process's raw keyboard registration: "none" when it has none, else "window N" (where
// the input goes) with `keyboard` filled.
std::string keyboardRegistration(RAWINPUTDEVICE& keyboard) {
  RAWINPUTDEVICE devices[8];
  UINT count = 8;
  const UINT listed = GetRegisteredRawInputDevices(devices, &count, sizeof devices[0]);
  if (listed == static_cast<UINT>(-1)) {
    return "unreadable (error " + std::to_string(GetLastError()) + ")";
  }
  for (UINT i = 0; i < listed; ++i) {
    if (devices[i].usUsagePage == kGenericDesktopUsagePage &&
        devices[i].usUsage == kKeyboardUsage) {
      keyboard = devices[i];
      return "window " + std::to_string(reinterpret_cast<UINT_PTR>(keyboard.hwndTarget));
    }
  }
  return "none";
}

std::string keyboardTarget() {
  RAWINPUTDEVICE keyboard{};
  return keyboardRegistration(keyboard);
}

std::string gameWindow() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(platform::testaccess::window(), &info) != SDL_TRUE) {
    return "no window";
  }
  return "window " + std::to_string(reinterpret_cast<UINT_PTR>(info.info.win.window));
}

// The first frame reads the keys held and asks for the keyboard's raw input; stop() gives it
// back, so the next start asks again for its own window.
void checkAStopLeavesNoKeyboardRegistration() {
  platform::setWindowTitle("Quillmoor layer checks");
  for (const char* start : {"the first start", "a start after a stop"}) {
    if (platform::start() != 0) {
      check(false, start, "started", SDL_GetError());
      return;
    }
    platform::pumpEvents();
    const std::string listening = keyboardTarget();
    const std::string window = gameWindow();
    check(listening == window, start, "raw keyboard input to " + window, listening);
    platform::stop();
    check(keyboardTarget() == "none", "stop() removes the raw keyboard registration", "none",
          keyboardTarget());
  }
}

// The layer asks SDL's Direct3D 9 device after each present whether it reached the screen
// (a lost device drops presents without a word): a device in order must say it did, or no
// still frame would ever be left undrawn.
void checkADeviceInOrderSaysItsPresentsShow() {
  if (platform::start() != 0) {
    check(false, "the layer starts", "started", SDL_GetError());
    return;
  }
  // More frames than the frame wait times before it lets a frame go unpresented.
  for (int frame = 0; frame < 20; ++frame) {
    platform::pumpEvents();
    platform::clearScreen();
    platform::presentFrame();
  }
  SDL_Renderer* renderer = platform::testaccess::renderer();
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  const std::string name = info.name != nullptr ? info.name : "none";
  check(name == "direct3d", "the game draws with Direct3D 9", "direct3d", name);
  check(!platform::presentMayNotHaveShown(renderer),
        "a Direct3D 9 device in order says its presents reach the screen", "shown",
        "may not have shown");
  platform::stop();
}

// Types one key (Q) into the window of this process, once it has become the active one.
void typeQ() {
  INPUT presses[2]{};
  for (INPUT& press : presses) {
    press.type = INPUT_KEYBOARD;
    press.ki.wVk = 'Q';
    press.ki.wScan = static_cast<WORD>(MapVirtualKeyW('Q', MAPVK_VK_TO_VSC));
  }
  presses[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, presses, sizeof presses[0]);
}

bool typistSawTheKey = false;

LRESULT CALLBACK typistWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == 'Q') {
    typistSawTheKey = true;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Handles this thread's messages until `done` says so or the patience runs out.
bool handleMessagesUntil(bool (*done)(HWND), HWND window) {
  const DWORD start = GetTickCount();
  while (!done(window)) {
    const DWORD waited = GetTickCount() - start;
    if (waited >= kPatienceMilliseconds) {
      return false;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kPatienceMilliseconds - waited, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

// The other program: its own window, made active, gets a key typed. Exits 0 once its window
// read the key, 2 when it could not become active, 3 when the key never came.
int runTypist() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = typistWindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kTypistClass;
  RegisterClassW(&windowClass);
  HWND window =
      CreateWindowExW(0, kTypistClass, L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                      320, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
  SetForegroundWindow(window);
  if (!handleMessagesUntil([](HWND typist) { return GetForegroundWindow() == typist; }, window)) {
    return 2;
  }
  typeQ();
  return handleMessagesUntil([](HWND) { return typistSawTheKey; }, window) ? 0 : 3;
}

// How many of `wanted` raw keyboard reports for the game's window came to this thread's queue
// within `milliseconds`; those that came are taken off it.
int rawKeyboardReportsArriving(HWND window, int wanted, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  int arrived = 0;
  MSG message;
  while (arrived < wanted) {
    if (PeekMessageW(&message, window, WM_INPUT, WM_INPUT, PM_REMOVE) != FALSE) {
      ++arrived;
      continue;
    }
    const DWORD waited = GetTickCount() - start;
    if (waited >= milliseconds) {
      break;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - waited, QS_RAWINPUT);
  }
  return arrived;
}

// The game active reads the keyboard; in the background, while a key is typed into another
// program, its window is sent nothing of it.
void checkKeysTypedElsewhereNeverReachTheGame() {
  if (platform::start() != 0) {
    check(false, "the layer starts", "started", SDL_GetError());
    return;
  }
  platform::pumpEvents();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_GetWindowWMInfo(platform::testaccess::window(), &info);
  HWND game = info.info.win.window;
  RAWINPUTDEVICE keyboard{};
  const std::string target = keyboardRegistration(keyboard);
  const bool registered = target.rfind("window ", 0) == 0;
  check(registered && (keyboard.dwFlags & RIDEV_INPUTSINK) == 0,
        "the keyboard is read only while the game's window is in the foreground",
        "registered without RIDEV_INPUTSINK",
        registered ? "flags " + std::to_string(keyboard.dwFlags) : target);
  typeQ();
  const int reports = rawKeyboardReportsArriving(game, 2, kPatienceMilliseconds);
  check(reports == 2, "a key typed into the active game reaches its raw input",
        "2 reports (press, release)", std::to_string(reports));

  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = std::wstring(L"\"") + self + L"\" --typist";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION typist{};
  if (CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &typist) == FALSE) {
    check(false, "the other program starts", "started", std::to_string(GetLastError()));
    platform::stop();
    return;
  }
  // Messages sent to the game's window as it goes to the background are answered meanwhile;
  // what is posted to it, raw input included, stays in its queue.
  MSG message;
  while (MsgWaitForMultipleObjects(1, &typist.hProcess, FALSE, 2 * kPatienceMilliseconds,
                                   QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  DWORD typistStatus = STILL_ACTIVE;
  GetExitCodeProcess(typist.hProcess, &typistStatus);
  CloseHandle(typist.hProcess);
  CloseHandle(typist.hThread);
  check(typistStatus == 0, "another program, active, reads a key typed into it", "status 0",
        "status " + std::to_string(typistStatus));
  // The other program has read the key, so raw input sent for it was queued before it ended.
  const int overheard = rawKeyboardReportsArriving(game, 2, 0);
  check(overheard == 0, "a key typed into another program sends the game no raw input", "0 reports",
        std::to_string(overheard));
  platform::stop();
}

// Sleeps of a frame's lengths and less, each to a deadline on the clock's own counter: none
// may end before it. How late they woke is printed for the record ("NOTE" lines).
void checkTheFrameClockNeverWakesEarly() {
  HANDLE probe = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  const bool systemHasHighResolution = probe != nullptr;
  if (probe != nullptr) {
    CloseHandle(probe);
  }
  const platform::FramePacer::Clock clock = platform::frameClock();
  check((clock.spinMargin == 0) == systemHasHighResolution,
        "the frame clock spins only where Windows has no high-resolution timer",
        systemHasHighResolution ? "no spin (high-resolution timer)" : "a spin margin",
        "spin margin " + std::to_string(clock.spinMargin) + " ticks");
  std::vector<double> lateMicroseconds;
  int early = 0;
  for (int sleep = 0; sleep < 60; ++sleep) {
    const platform::FramePacer::Ticks deadline =
        clock.now() + clock.ticksPerSecond * (1 + sleep % 16) / 1000;
    clock.sleepUntil(deadline);
    const platform::FramePacer::Ticks woke = clock.now();
    if (woke < deadline) {
      ++early;
    } else {
      lateMicroseconds.push_back(static_cast<double>(woke - deadline) * 1e6 /
                                 static_cast<double>(clock.ticksPerSecond));
    }
  }
  check(early == 0, "the frame clock's sleeps never end before their deadline", "0 of 60 early",
        std::to_string(early) + " of 60 early");
  std::sort(lateMicroseconds.begin(), lateMicroseconds.end());
  if (!lateMicroseconds.empty()) {
    std::printf("NOTE frame clock: %s timer, wake-ups late by p50 %.0f us, max %.0f us\n",
                systemHasHighResolution ? "high-resolution" : "plain",
                lateMicroseconds[lateMicroseconds.size() / 2], lateMicroseconds.back());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--typist") {
    return runTypist();
  }
  checkALockThatCannotBeMade();
  checkAStopLeavesNoKeyboardRegistration();
  checkADeviceInOrderSaysItsPresentsShow();
  checkKeysTypedElsewhereNeverReachTheGame();
  checkTheFrameClockNeverWakesEarly();
  std::printf("DONE\n");
  return failures == 0 ? 0 : 1;
}
