// Windows host; may use SDL and the Win32 API.
// The single-copy lock on Windows: a named mutex in the logon session's Local\ namespace.
#include <SDL_error.h>
#include <windows.h>

#include <string>

#include "platform/host/single_instance.h"

namespace platform {
namespace {

// Local\ keeps the name inside this logon session, so each signed-in user (or each remote
// desktop session) runs a copy of their own, as with the per-user lock elsewhere.
constexpr const wchar_t* kMutexName = L"Local\\Quillmoor.SingleInstance";

// The handle that keeps the name alive. Only the name's existence matters, nobody waits on
// the mutex; Windows closes the handle when the process ends, however it ends, and the
// name goes with the last handle, so a crashed copy never blocks the next one.
HANDLE heldMutex = nullptr;

// SDL's error string says what failed, in the system's own words for `error`.
void setSystemError(const char* what, DWORD error) {
  char words[512] = "";
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, words, sizeof words, nullptr);
  std::string message(words, length);
  // The system ends its sentences with a line break.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  SDL_SetError("%s: %s (error %lu)", what, message.c_str(), static_cast<unsigned long>(error));
}

}  // namespace

LockOutcome acquireSingleInstanceLock() {
  if (heldMutex != nullptr) {
    return LockOutcome::kTaken;
  }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
  // No handle at all: the name may be taken by something we may not open (another user's
  // object, or an object of another kind), or the system may be out of what a mutex needs.
  // The game cannot tell it is alone, so it stays out, and says why.
  if (mutex == nullptr) {
    setSystemError("cannot make the single-copy mutex", GetLastError());
    return LockOutcome::kCannotLock;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return LockOutcome::kAnotherCopyRuns;
  }
  heldMutex = mutex;
  return LockOutcome::kTaken;
}

void releaseSingleInstanceLock() {
  if (heldMutex != nullptr) {
    CloseHandle(heldMutex);
    heldMutex = nullptr;
  }
}

}  // namespace platform
