// The page's side of the game: the canvas takes the keyboard, and the page says in words why
// the game did not start or that it has ended. Runs before the game's own script.
(function () {
  const canvas = document.getElementById('canvas');
  const message = document.getElementById('message');
  // kind "help" marks the line that gives way where the picture fills the screen.
  const say = (text, kind = 'status') => {
    message.textContent = text;
    message.dataset.kind = kind;
  };

  Module['canvas'] = canvas;
  Module.framesShown = 0;

  if (location.protocol === 'file:') {
    // The browser will not let a page opened from a file fetch the game's data file.
    say('Quillmoor cannot run from a file opened on disk: serve this folder over http ' +
        '(scripts/play-web.sh does) and open that address.');
  }

  // Keys reach the game only while its canvas has the keyboard, so they never act on the page.
  // (Pushed: the image package's loader is already waiting in the same list.)
  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    ENV.SDL_EMSCRIPTEN_KEYBOARD_ELEMENT = '#canvas';
    // "?renderer=software" draws without WebGL, into a plain 2D canvas.
    const renderer = new URLSearchParams(location.search).get('renderer');
    if (renderer) {
      ENV.SDL_RENDER_DRIVER = renderer;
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

  const takeKeyboard = () => canvas.focus();
  canvas.addEventListener('mousedown', takeKeyboard);
  Module.onRuntimeInitialized = () => {
    takeKeyboard();
    if (document.documentElement.classList.contains('touch')) {
      say('The pad moves, ⏎ switches screens.', 'help');
    } else {
      say('Arrow keys move, Return switches screens, Escape quits.', 'help');
    }
  };

  Module.onExit = (status) => {
    Module.exitStatus = status;
    if (status === 0) {
      say('The game has ended. Reload the page to start it again.');
    } else if (Module.gameLockRefused) {
      say('Quillmoor is already open in another tab. Play it there, or close that tab and ' +
          'reload this page.');
    } else if (!window.isSecureContext) {
      say('Quillmoor needs a secure page: open it over https, or over http from this machine ' +
          '(127.0.0.1 or localhost).');
    } else {
      say('Quillmoor could not start in this browser.');
    }
  };
})();
