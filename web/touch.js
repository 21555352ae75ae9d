// On-screen controls for touch screens: a direction pad beside the play area on the left and
// Return on the right, over the picture's margins (the play area spans x 180-660 of 960).
// They show only on a device with touch: one whose main pointer is coarse, or from the first
// touch. Each finger holds the control it is on; the game gets a press when a control's first
// finger lands and a release when its last one lifts, slides off or is cancelled. Runs before
// the game's own script.
(function () {
  const PLAY_LEFT = 180 / 960;
  const PLAY_RIGHT = 660 / 960;
  // A thumb's width at least, in CSS pixels; larger where there is room.
  const SMALLEST_KEY = 48;
  const LARGEST_KEY = 80;
  // Upright, the controls go under the picture and the lines of text below it (CSS pixels).
  const UPRIGHT_TEXT_ROOM = 100;
  const root = document.documentElement;
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('canvas');
  const keys = Array.from(document.querySelectorAll('.touch-key'));
  const keyOf = (code) => keys.find((key) => key.dataset.code === code);

  // The game's side: Module.touchKey(code, held) is put there by the game once it runs;
  // until then a touch only shows.
  function tellGame(key, held) {
    if (Module.touchKey) {
      Module.touchKey(key.dataset.code, held);
    }
  }

  // Which control each finger (by its touch identifier) holds, and how many fingers each
  // control has.
  const fingers = new Map();
  const fingersOn = new Map(keys.map((key) => [key, 0]));

  function hold(key) {
    fingersOn.set(key, fingersOn.get(key) + 1);
    if (fingersOn.get(key) === 1) {
      key.classList.add('pressed');
      tellGame(key, true);
    }
  }

  function letGo(key) {
    fingersOn.set(key, fingersOn.get(key) - 1);
    if (fingersOn.get(key) === 0) {
      key.classList.remove('pressed');
      tellGame(key, false);
    }
  }

  function keyUnder(touch) {
    const element = document.elementFromPoint(touch.clientX, touch.clientY);
    return element && keys.includes(element) ? element : null;
  }

  function move(finger, key) {
    const before = fingers.get(finger) || null;
    if (before === key) {
      return;
    }
    if (before) {
      letGo(before);
      fingers.delete(finger);
    }
    if (key) {
      fingers.set(finger, key);
      hold(key);
    }
  }

  function showControls() {
    root.classList.add('touch');
    place(Module.picture);
  }

  // Touches anywhere on the stage: the page itself does nothing with them (no scrolling,
  // zooming, text selection or long-press menu, no mouse emulation), and the canvas keeps the
  // keyboard. The full-screen button keeps its own tap.
  function onTouch(event) {
    if (event.target === document.getElementById('fullscreen')) {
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

  // Lays the controls out beside the play area when the screen lies on its side, and under
  // the picture and its text when it stands upright, as large as the room allows.
  function place(picture) {
    if (!picture || !root.classList.contains('touch')) {
      return;
    }
    const screenWidth = stage.clientWidth;
    const screenHeight = stage.clientHeight;
    const upright = screenHeight > screenWidth;
    const playLeft = picture.left + picture.width * PLAY_LEFT;
    const playRight = picture.left + picture.width * PLAY_RIGHT;
    const roomRight = screenWidth - playRight;
    const room = upright ? screenWidth / 6 : Math.min(playLeft / 3, picture.height / 3.5);
    const size = Math.max(SMALLEST_KEY, Math.min(LARGEST_KEY, Math.floor(room)));
    const returnSize = upright ? 1.5 * size
                               : Math.max(SMALLEST_KEY, Math.min(1.5 * size, roomRight - 8));
    // Low on the picture, where thumbs rest, but never off the screen; upright, under the
    // text below the picture.
    const middleY = upright ? picture.top + picture.height + UPRIGHT_TEXT_ROOM + 1.5 * size
                            : Math.min(picture.top + picture.height * 0.6,
                                       screenHeight - 1.5 * size - 4);
    const padX = upright ? 1.5 * size + 8 : Math.max(1.5 * size, playLeft / 2);
    const returnX = upright ? screenWidth - returnSize / 2 - 8
                            : playRight + Math.max(roomRight / 2, returnSize / 2);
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
