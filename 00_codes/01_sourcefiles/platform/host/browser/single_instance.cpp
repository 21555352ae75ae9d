// Browser host; may use SDL and the page's JavaScript (emscripten).
// The single-copy lock in the browser: a Web Lock held while the game runs, so a second tab
// of the game (same site) does not start. Web Locks exist only in secure contexts (https, or
// http from the machine itself); elsewhere the lock cannot be had.
#include <SDL_error.h>
#include <emscripten.h>

#include "platform/host/host.h"

namespace platform {
namespace {

// 1 once this page holds the lock, 0 while another tab holds it, -1 where Web Locks cannot be
// had. The browser releases it when the page goes away.
// clang-format off
EM_ASYNC_JS(int, requestGameLock, (), {
  if (!navigator.locks) {
    return -1;
  }
  return await new Promise(function (resolve) {
    navigator.locks.request('quillmoor-running', {ifAvailable: true}, function (lock) {
      if (lock === null) {
        // Another tab of the game holds it: the page says so in words.
        Module.gameLockRefused = true;
        resolve(0);
        return undefined;
      }
      resolve(1);
      // Held until the page ends or the game gives it back.
      return new Promise(function (release) { Module.releaseGameLock = release; });
    }).catch(function () { resolve(-1); });
  });
});

EM_JS(void, releaseGameLock, (), {
  if (Module.releaseGameLock) {
    Module.releaseGameLock();
    Module.releaseGameLock = undefined;
  }
});
// clang-format on

bool lockHeld = false;

}  // namespace

LockOutcome acquireSingleInstanceLock() {
  if (lockHeld) {
    return LockOutcome::kTaken;
  }
  const int answer = requestGameLock();
  lockHeld = answer > 0;
  if (answer < 0) {
    SDL_SetError("this page cannot use Web Locks (it needs https, or http from this machine)");
    return LockOutcome::kCannotLock;
  }
  return lockHeld ? LockOutcome::kTaken : LockOutcome::kAnotherCopyRuns;
}

void releaseSingleInstanceLock() {
  if (lockHeld) {
    releaseGameLock();
    lockHeld = false;
  }
}

}  // namespace platform
