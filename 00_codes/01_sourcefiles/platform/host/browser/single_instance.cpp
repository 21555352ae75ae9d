// Browser host; may use SDL and the page's JavaScript (emscripten).
// The single-copy lock in the browser: a Web Lock held while the game runs, so a second tab
// of the game (same site) does not start. Web Locks exist only in secure contexts (https, or
// http from the machine itself) and in recent browsers; elsewhere (a phone trying the game
// from a computer on its network) the tabs settle it on a broadcast channel. Each starting tab
// says so with a random claim and listens for a while: a running tab answers that it runs,
// and a tab still listening answers with its own claim. The lowest claim heard wins, so of
// tabs that start together exactly one runs, however close together they start.
#include <SDL_error.h>
#include <emscripten.h>

#include "platform/host/host.h"

namespace platform {
namespace {

// 1 once this page holds the lock, 0 while another tab holds it, -1 where neither Web Locks
// nor broadcast channels can be had. The browser releases it when the page goes away.
// clang-format off
EM_ASYNC_JS(int, requestGameLock, (int answerWithinMs), {
  // The page (and the tests) see whether this tab holds it; releasing it twice is harmless.
  function hold(release) {
    Module.gameLockHeld = true;
    Module.releaseGameLock = function () {
      Module.releaseGameLock = undefined;
      Module.gameLockHeld = false;
      release();
    };
  }
  function take() {
    if (!navigator.locks) {
      if (typeof BroadcastChannel !== 'function') {
        return Promise.resolve(-1);
      }
      return new Promise(function (resolve) {
        var channel = new BroadcastChannel('quillmoor-running');
        var words = crypto.getRandomValues(new Uint32Array(2));
        var claim = Array.prototype.map.call(words, function (word) {
          return ('0000000' + word.toString(16)).slice(-8);
        }).join('');
        var lost = false;
        channel.onmessage = function (event) {
          var heard = event.data || {};
          if (heard.kind === 'running' || (heard.kind === 'claim' && heard.claim < claim)) {
            lost = true;
          } else if (heard.kind === 'claim' && !lost) {
            // A tab that started after this one never heard this one's claim: it hears it now.
            channel.postMessage({kind: 'claim', claim: claim, answer: true});
          }
          if (lost) {
            channel.close();
            Module.gameLockRefused = true;
            resolve(0);
          }
        };
        channel.postMessage({kind: 'claim', claim: claim});
        setTimeout(function () {
          if (lost) {
            return;
          }
          // This tab runs the game now: it answers every tab that starts after it.
          channel.onmessage = function (event) {
            if (event.data && event.data.kind === 'claim' && !event.data.answer) {
              channel.postMessage({kind: 'running'});
            }
          };
          hold(function () { channel.close(); });
          resolve(1);
        }, answerWithinMs);
      });
    }
    return new Promise(function (resolve) {
      navigator.locks.request('quillmoor-running', {ifAvailable: true}, function (lock) {
        if (lock === null) {
          // Another tab of the game holds it: the page says so in words.
          Module.gameLockRefused = true;
          resolve(0);
          return undefined;
        }
        // Held until the page ends or the game gives it back.
        var released = new Promise(hold);
        resolve(1);
        return released;
      }).catch(function () { resolve(-1); });
    });
  }
  // A page the browser kept whole while the player was elsewhere (its back/forward cache)
  // gave the lock back as it went, and takes it again as it is shown again (page.js).
  Module.takeGameLockAgain = take;
  return await take();
});

EM_JS(void, releaseGameLock, (), {
  if (Module.releaseGameLock) {
    Module.releaseGameLock();
  }
});
// clang-format on

bool lockHeld = false;

// How long a starting tab listens on the broadcast channel for a running tab, or one that
// started with it, to answer: such a tab answers from the browser's event loop, which the game
// gives way to at every frame and while paused, so within a frame or two even on a busy phone.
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
