// The Windows layer's own cases, run under Wine by scripts/test-windows.sh: a lock that
// cannot be made is told apart from another copy, and a stopped layer leaves no raw keyboard
// registration behind, so a start after a stop listens to its own window. Prints one
// "PASS name" or "FAIL name<TAB>expected<TAB>got" line per check, then "DONE".
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "lock_outcome_name.h"
#include "platform/host/single_instance.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_test_access.h"

namespace {

using platform::LockOutcome;
using platform::lockOutcomeName;

constexpr const wchar_t* kLockName = L"Local\\Quillmoor.SingleInstance";
constexpr USHORT kGenericDesktopUsagePage = 0x01;
constexpr USHORT kKeyboardUsage = 0x06;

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

// Where this process's raw keyboard input goes: "none" when it is not registered.
std::string keyboardTarget() {
  RAWINPUTDEVICE devices[8];
  UINT count = 8;
  const UINT listed = GetRegisteredRawInputDevices(devices, &count, sizeof devices[0]);
  if (listed == static_cast<UINT>(-1)) {
    return "unreadable (error " + std::to_string(GetLastError()) + ")";
  }
  for (UINT i = 0; i < listed; ++i) {
    if (devices[i].usUsagePage == kGenericDesktopUsagePage &&
        devices[i].usUsage == kKeyboardUsage) {
      return "window " + std::to_string(reinterpret_cast<UINT_PTR>(devices[i].hwndTarget));
    }
  }
  return "none";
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

}  // namespace

int main() {
  checkALockThatCannotBeMade();
  checkAStopLeavesNoKeyboardRegistration();
  std::printf("DONE\n");
  return failures == 0 ? 0 : 1;
}
