// On-screen controls for touch screens: a direction pad beside the play area on the left and
// Return on the right, over the picture's margins (the play area spans x 180-660 of 960).
// They show only on a device with touch: one whose main pointer is coarse, or from the first
// touch. Each finger holds the control it is on, and the game is told which finger lands on
// or slides onto a control and which lifts, slides off or is cancelled. Kept inside the
// screen's safe area and clear of its side edges; upright, under the picture and its text.
// Runs in the page, before any download.
(function () {
  const PLAY_LEFT = 180 / 960;
  const PLAY_RIGHT = 660 / 960;
  // A thumb's width at least, in CSS pixels; larger where there is room.
  const SMALLEST_KEY = 48;
  const LARGEST_KEY = 80;
  // The least room between a control and the screen's sides, and between the pad and what
  // lies above and below it (CSS pixels).
  const EDGE = 16;
  const GAP = 8;
  const root = document.documentElement;
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('canvas');
  const keys = Array.from(document.querySelectorAll('.touch-key'));
  const keyOf = (code) => keys.find((key) => key.dataset.code === code);

  // The game's side: Module.fingerOnKey(finger, code) and Module.fingerOff(finger) are put
  // there by the game once it runs; until then a touch only shows. Each finger is its own
  // holder in the game's table of held keys, which counts them: a control is down there while
  // any finger is on it.
  function tellGame(finger, key) {
    if (key && Module.fingerOnKey) {
      Module.fingerOnKey(finger, key.dataset.code);
    } else if (!key && Module.fingerOff) {
      Module.fingerOff(finger);
    }
  }

  // Which control each finger (by its touch identifier) is on; a control shows pressed while
  // one is.
  const fingers = new Map();
  function showPressed() {
    const held = new Set(fingers.values());
    for (const key of keys) {
      key.classList.toggle('pressed', held.has(key));
    }
  }

  function keyUnder(touch) {
    const element = document.elementFromPoint(touch.clientX, touch.clientY);
    return element && keys.includes(element) ? element : null;
  }

  // A finger landing on, sliding onto or off, or lifted from a control.
  function move(finger, key) {
    if ((fingers.get(finger) || null) === key) {
      return;
    }
    if (key) {
      fingers.set(finger, key);
    } else {
      fingers.delete(finger);
    }
    showPressed();
    tellGame(finger, key);
  }

  // Showing the controls may change the picture's place (upright, they go under it).
  function showControls() {
    if (!root.classList.contains('touch')) {
      root.classList.add('touch');
      Module.sayHelp();
      if (Module.fit) {
        Module.fit();
      }
    }
  }

  // Touches anywhere on the stage: the page itself does nothing with them (no scrolling,
  // zooming, text selection or long-press menu, no mouse emulation), and the canvas keeps the
  // keyboard. The page's buttons (full screen, Retry, Play again) keep their own taps.
  function onTouch(event) {
    if (event.target.closest('button')) {
      return;
    }
    event.preventDefault();
    if (event.type === 'touchstart') {
      showControls();
      canvas.focus();
    }
    const ends = event.type === 'touchend' || event.type === 'touchcancel';
    for (const touch of event.changedTouches) {
      move(touch.identifier, ends ? null : keyUnder(touch));
    }
  }
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    stage.addEventListener(type, onTouch, {passive: false});
  }
  stage.addEventListener('contextmenu', (event) => event.preventDefault());

  // The page hidden or left: fingers on the glass are no longer the game's.
  function letGoOfEverything() {
    for (const finger of Array.from(fingers.keys())) {
      move(finger, null);
    }
  }
  window.addEventListener('blur', letGoOfEverything);
  document.addEventListener('visibilitychange', letGoOfEverything);

  const sizeUpright = (screenWidth) =>
    Math.max(SMALLEST_KEY, Math.min(LARGEST_KEY, Math.floor(screenWidth / 6)));
  // The room the controls take under the picture's text upright: the pad, three keys high,
  // and a gap above and below it.
  Module.uprightControlsRoom = (screenWidth) => 3 * sizeUpright(screenWidth) + 2 * GAP;

  // Lays the controls out beside the play area when the screen lies on its side, and under
  // the picture and its text when it stands upright, as large as the room allows; never
  // nearer the screen's sides than EDGE, never outside its safe area.
  function place(picture) {
    if (!picture || !root.classList.contains('touch')) {
      return;
    }
    const screenWidth = stage.clientWidth;
    const screenHeight = stage.clientHeight;
    const free = Module.insets();
    const leftmost = Math.max(EDGE, free.left);
    const rightmost = screenWidth - Math.max(EDGE, free.right);
    const lowest = screenHeight - Math.max(GAP, free.bottom);
    const upright = screenHeight > screenWidth;
    const playLeft = picture.left + picture.width * PLAY_LEFT;
    const playRight = picture.left + picture.width * PLAY_RIGHT;
    const room = Math.min((playLeft - leftmost) / 3, picture.height / 3.5);
    const size = upright ? sizeUpright(screenWidth)
                         : Math.max(SMALLEST_KEY, Math.min(LARGEST_KEY, Math.floor(room)));
    const returnSize = upright
        ? 1.5 * size
        : Math.max(SMALLEST_KEY, Math.min(1.5 * size, rightmost - playRight));
    // Low on the picture, where thumbs rest, but never off the screen; upright, under the
    // text below the picture.
    const middleY = upright ? picture.top + picture.height + picture.textRoom + GAP + 1.5 * size
                            : Math.min(picture.top + picture.height * 0.6, lowest - 1.5 * size);
    const padX = upright ? leftmost + 1.5 * size
                         : Math.max(leftmost + 1.5 * size, playLeft / 2);
    const returnX = upright ? rightmost - returnSize / 2
                            : Math.min(playRight + Math.max((rightmost - playRight) / 2,
                                                            returnSize / 2),
                                       rightmost - returnSize / 2);
    const at = (code, x, y, side) => {
      Object.assign(keyOf(code).style, {left: x - side / 2 + 'px', top: y - side / 2 + 'px',
                                        width: side + 'px', height: side + 'px'});
    };
    at('ArrowUp', padX, middleY - size, size);
    at('ArrowDown', padX, middleY + size, size);
    at('ArrowLeft', padX - size, middleY, size);
    at('ArrowRight', padX + size, middleY, size);
    at('Enter', returnX, middleY, returnSize);
  }
  stage.addEventListener('picturefit', (event) => place(event.detail));

  // A coarse main pointer is a touch screen; a tablet may become one when its keyboard goes.
  const coarse = matchMedia('(pointer: coarse)');
  if (coarse.matches) {
    showControls();
  }
  coarse.addEventListener('change', () => coarse.matches && showControls());
})();
