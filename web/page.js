// The page's side of the game: the canvas takes the keyboard, and the page says in its own
// words what the game is doing: loading, failed (with Retry), paused (click or tap to play),
// its picture lost for a while, ended (with Play again). Runs in the page, before any
// download.
var Module = window.Module = window.Module || {};
(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  const progress = document.getElementById('progress');
  const progressDone = document.getElementById('progress-done');
  const retry = document.getElementById('retry');
  const playAgain = document.getElementById('play-again');
  const help = document.getElementById('help');

  Module['canvas'] = canvas;
  Module.framesShown = 0;

  // The page's one state and its words; the buttons that go with it. Only "running" shows
  // nothing over the picture.
  let state = 'loading';
  function show(newState, text, button) {
    state = newState;
    status.hidden = newState === 'running';
    message.textContent = text;
    progress.hidden = newState !== 'loading';
    retry.hidden = button !== retry;
    playAgain.hidden = button !== playAgain;
  }

  Module.showProgress = (text, fraction) => {
    if (state === 'loading') {
      message.textContent = text;
      progressDone.style.width = (100 * fraction).toFixed(1) + '%';
      progress.setAttribute('aria-valuenow', Math.round(100 * fraction));
    }
  };
  // What failed, in words, and Retry; the first failure is the one said. A game that fails
  // gives back the single-copy lock, so that another tab (or Retry) can play.
  Module.showFailure = (text) => {
    if (state === 'loading' || state === 'running' || state === 'paused' || state === 'lost') {
      if (Module.releaseGameLock) {
        Module.releaseGameLock();
      }
      show('failed', text, retry);
    }
  };

  // Both start the game afresh in this tab, whose download or game ran its course: the page
  // loads again and takes the single-copy lock again.
  for (const button of [retry, playAgain]) {
    // A click must not take the keyboard to the button for the moment before the page goes.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => Module.startAgain());
  }

  if (location.protocol === 'file:') {
    // The browser will not let a page opened from a file fetch the game's data file.
    show('failed', 'Quillmoor cannot run from a file opened on disk: serve this folder over ' +
         'http (scripts/play-web.sh does) and open that address.');
  }

  // Without WebGL the game draws in software (SDL's own fall-back), and the page says so.
  const hasWebGl = document.createElement('canvas').getContext('webgl') !== null;

  // Keys reach the game only while its canvas has the keyboard, so they never act on the page.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    ENV.SDL_EMSCRIPTEN_KEYBOARD_ELEMENT = '#canvas';
    // "?renderer=software" draws without WebGL, into a plain 2D canvas. The game has no
    // settings: any other value is no driver to hand to SDL, and is ignored.
    const renderer = new URLSearchParams(location.search).get('renderer');
    if (renderer === 'software' || !hasWebGl) {
      ENV.SDL_RENDER_DRIVER = 'software';
    }
  });

  // A keyDown the browser marks as a repeat is a key still held, never a new press, so it
  // never reaches the game: neither while the key is held on the canvas nor when it was held
  // as the canvas got the keyboard back (the page shown again, the canvas clicked). Its
  // default action (scrolling) stays prevented on the canvas.
  window.addEventListener('keydown', (event) => {
    if (event.repeat) {
      event.stopPropagation();
      if (event.target === canvas) {
        event.preventDefault();
      }
    }
  }, true);

  // The game stands still whenever the page is hidden or its canvas lacks the keyboard (the
  // game's own check, in its frame loop, is the same); the page says so, and how to go on.
  const gameMayRun = () => document.visibilityState === 'visible' && document.hasFocus() &&
                           document.activeElement === canvas;
  function showWhetherPaused() {
    if (state === 'running' && !gameMayRun()) {
      show('paused', 'Paused: click or tap to play');
    } else if (state === 'paused' && gameMayRun()) {
      show('running', '');
    }
  }
  // Focus moves in steps (the canvas loses it before anything else gets it): looked at once
  // the step is over.
  const lookSoon = () => setTimeout(showWhetherPaused, 0);
  for (const type of ['focusin', 'focusout']) {
    document.addEventListener(type, lookSoon);
  }
  window.addEventListener('focus', lookSoon);
  window.addEventListener('blur', lookSoon);
  document.addEventListener('visibilitychange', lookSoon);

  const takeKeyboard = () => canvas.focus();
  canvas.addEventListener('mousedown', takeKeyboard);
  // Shown in a frame of another page (as game portals show games), the game does not take the
  // keyboard from that page: it waits for a click or a tap.
  const ownTab = window.top === window;
  Module.onRuntimeInitialized = () => {
    show('running', '');
    if (ownTab) {
      takeKeyboard();
    }
    showWhetherPaused();
    sayHelp();
  };

  // The help line, for the touch controls once they show (touch.js calls this then).
  function sayHelp() {
    const keys = document.documentElement.classList.contains('touch')
        ? 'The pad moves, ⏎ switches screens.'
        : 'Arrow keys move, Return switches screens, Escape quits.';
    help.textContent = hasWebGl ? keys : keys + ' This browser gives no WebGL: the game is ' +
                                         'drawn without it.';
  }
  Module.sayHelp = () => {
    if (help.textContent) {
      sayHelp();
    }
  };

  // The game stopped: before its first frame (its WebAssembly or its files) or while it was
  // played (also while paused).
  Module.onAbort = (what) => Module.showFailure(
      'Quillmoor stopped while ' + (Module.framesShown ? 'playing: ' : 'starting: ') + what);
  // An error in a script before the game runs means the game will not run. Later, an error
  // from the game's own code (its WebAssembly, or its script: named quillmoor.js however it
  // was loaded, or by the digest in its file's name, quillmoor.<digest>.js, or the address
  // web/download.js ran it from) that nothing caught has left the game broken: it is stopped
  // for good (emscripten's abort: nothing of it runs after) rather than left to run on or
  // hang unsaid.
  const fromTheGame = (error) => {
    const stack = String(error && error.stack);
    return error instanceof WebAssembly.RuntimeError ||
           /wasm-function\[|quillmoor\.([0-9a-f]{16}\.)?js/.test(stack) ||
           (Module.gameScriptAddress !== undefined && stack.includes(Module.gameScriptAddress));
  };
  function stopTheGame(error) {
    const what = String((error && error.message) || error);
    Module.onAbort(what);
    try {
      abort(what);
    } catch (aborted) {
      // abort throws, to unwind whatever called it; the page has said what happened.
    }
  }
  window.addEventListener('error', (event) => {
    if (state === 'loading') {
      Module.showFailure('Quillmoor could not start: ' + event.message);
    } else if (fromTheGame(event.error)) {
      stopTheGame(event.error);
    }
  });
  window.addEventListener('unhandledrejection', (event) => {
    if (fromTheGame(event.reason)) {
      stopTheGame(event.reason);
    }
  });

  // The browser may take the picture's WebGL context back (a phone short of memory, the GPU
  // reset, its driver updated), and gives it back only to a page that asks for it, by
  // preventing the loss's default. Meanwhile the game stands still, unseen (its pause waits
  // for the context too); a loss that lasts is said, and one not mended within a few
  // seconds stops the game, with Retry. Given back, the game makes its textures again and
  // draws the frame it is at.
  const LOST_PICTURE_SAID_AFTER_MS = 1000;
  const LOST_PICTURE_GIVEN_UP_AFTER_MS = 5000;
  Module.drawingContextLost = false;
  let lostPictureTimers = [];
  canvas.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();
    Module.drawingContextLost = true;
    lostPictureTimers = [
      setTimeout(() => {
        if (state === 'running' || state === 'paused') {
          show('lost', 'The picture is gone for now: the browser took back its graphics. ' +
               'Waiting for them to come back…');
        }
      }, LOST_PICTURE_SAID_AFTER_MS),
      setTimeout(giveUpOnLostPicture, LOST_PICTURE_GIVEN_UP_AFTER_MS),
    ];
  });
  // A hidden page is given its context back when the browser sees fit: the game is given up on
  // only while the page is seen.
  function giveUpOnLostPicture() {
    if (document.visibilityState === 'hidden') {
      lostPictureTimers.push(setTimeout(giveUpOnLostPicture, LOST_PICTURE_GIVEN_UP_AFTER_MS));
      return;
    }
    stopTheGame('the browser took back the graphics of its picture and did not give them back');
  }
  canvas.addEventListener('webglcontextrestored', () => {
    lostPictureTimers.forEach(clearTimeout);
    Module.drawingContextLost = false;
    Module.drawingContextRestored = true;
    if (state === 'lost') {
      show('running', '');
      showWhetherPaused();
    }
  });

  const openInAnotherTab = 'Quillmoor is already open in another tab. Play it there, or ' +
                           'close that tab and retry here.';

  // The back/forward cache: a page the browser keeps whole while the player is on another
  // page, and shows again as it was on Back. What becomes of its single-copy lock meanwhile
  // differs (Chromium keeps it and drops the kept page when another tab asks for it, WebKit
  // lets go of it unsaid, Firefox keeps no page that holds one), and a kept page answers no
  // tab on the broadcast channel. So the page gives the lock back as it goes and takes it
  // again as it comes back, while the game plays on; where a tab of the game started
  // meanwhile plays by then, this page's game stops, and the page says so as a second tab's.
  let lockGivenBackAway = false;
  window.addEventListener('pagehide', (event) => {
    if (event.persisted && Module.releaseGameLock) {
      Module.releaseGameLock();
      lockGivenBackAway = true;
    }
  });
  window.addEventListener('pageshow', (event) => {
    if (!event.persisted || !lockGivenBackAway) {
      return;
    }
    lockGivenBackAway = false;
    Module.takeGameLockAgain().then((answer) => {
      if (answer <= 0 && (state === 'running' || state === 'paused')) {
        show('failed', openInAnotherTab, retry);
        try {
          abort('open in another tab');
        } catch (aborted) {
          // abort throws, to unwind whatever called it; the page has said what happened.
        }
      }
    });
  });

  Module.onExit = (status) => {
    Module.exitStatus = status;
    help.textContent = '';
    if (status === 0) {
      show('ended', 'The game has ended.', playAgain);
    } else if (Module.gameLockRefused) {
      show('ended', openInAnotherTab, retry);
    } else {
      show('ended', 'Quillmoor could not start in this browser.', retry);
    }
  };
})();
