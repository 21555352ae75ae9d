// Browser host; may use SDL and the page's JavaScript (emscripten).
// The single-copy lock in the browser: a Web Lock held while the game runs, so a second tab
// of the game (same site) does not start. Web Locks exist only in secure contexts (https, or
// http from the machine itself) and in recent browsers; elsewhere (a phone trying the game
// from a computer on its network) a starting tab asks on a broadcast channel whether a tab
// of the game runs, and a running one answers. That check cannot see two tabs started in the
// same instant: each asks before the other runs, and both run.
#include <SDL_error.h>
#include <emscripten.h>

#include "platform/host/host.h"

namespace platform {
namespace {

// 1 once this page holds the lock, 0 while another tab holds it, -1 where neither Web Locks
// nor broadcast channels can be had. The browser releases it when the page goes away.
// clang-format off
EM_ASYNC_JS(int, requestGameLock, (int answerWithinMs), {
  if (!navigator.locks) {
    if (typeof BroadcastChannel !== 'function') {
      return -1;
    }
    return await new Promise(function (resolve) {
      var channel = new BroadcastChannel('quillmoor-running');
      var answered = false;
      channel.onmessage = function (event) { answered = answered || event.data === 'running'; };
      channel.postMessage('starting');
      setTimeout(function () {
        if (answered) {
          channel.close();
          Module.gameLockRefused = true;
          resolve(0);
          return;
        }
        // This tab runs the game now: it answers every tab that starts after it.
        channel.onmessage = function (event) {
          if (event.data === 'starting') {
            channel.postMessage('running');
          }
        };
        Module.releaseGameLock = function () { channel.close(); };
        resolve(1);
      }, answerWithinMs);
    });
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

// How long a starting tab waits for a running one to answer on the broadcast channel: a
// running tab answers from the browser's event loop, which the game gives way to at every
// frame and while paused, so within a frame or two even on a busy phone.
constexpr int kAnswerWithinMs = 300;

}  // namespace

LockOutcome acquireSingleInstanceLock() {
  if (lockHeld) {
    return LockOutcome::kTaken;
  }
  const int answer = requestGameLock(kAnswerWithinMs);
  lockHeld = answer > 0;
  if (answer < 0) {
    SDL_SetError("this browser has neither Web Locks nor broadcast channels");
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
