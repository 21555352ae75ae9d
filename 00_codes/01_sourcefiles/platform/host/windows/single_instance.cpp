// The single-copy lock on Windows: a named mutex in the logon session's Local\ namespace.
#include "platform/host/host.h"

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

namespace platform {
namespace {

// Local\ keeps the name inside this logon session, so each signed-in user (or each remote
// desktop session) runs a copy of their own, as with the per-user lock elsewhere.
constexpr const wchar_t* kMutexName = L"Local\\Quillmoor.SingleInstance";

// The handle that keeps the name alive. Only the name's existence matters, nobody waits on
// the mutex; Windows closes the handle when the process ends, however it ends, and the
// name goes with the last handle, so a crashed copy never blocks the next one.
HANDLE heldMutex = nullptr;

}  // namespace

bool acquireSingleInstanceLock() {
  if (heldMutex != nullptr) {
    return true;
  }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
  // No handle at all means the name is taken by something we may not open (another user's
  // object, or an object of another kind): the game cannot tell it is alone, so it stays out.
  if (mutex == nullptr) {
    return false;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  heldMutex = mutex;
  return true;
}

void releaseSingleInstanceLock() {
  if (heldMutex != nullptr) {
    CloseHandle(heldMutex);
    heldMutex = nullptr;
  }
}

}  // namespace platform
