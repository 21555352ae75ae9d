// The picture's place on the page: the largest 16 : 9 box the page allows, shown at a whole
// multiple of the game's 960 x 540 in the screen's own (device) pixels where that keeps at
// least 85 % of the box's width (every game pixel then a square of whole screen pixels), and
// otherwise scaled to the box without smoothing. Text goes under the picture where there is
// room for it, and over the picture's foot (fading, as the full-screen button does where it
// lies over the picture) where not; upright with touch, the controls go under the text and
// the picture shrinks for them. Runs in the page, before any download.
(function () {
  const PICTURE_WIDTH = 960;
  const PICTURE_HEIGHT = 540;
  // A whole multiple smaller than this share of the largest box's width is too small a
  // picture to be worth its crispness.
  const SMALLEST_SHARE_FOR_WHOLE = 0.85;
  // Room for two lines of text under the picture, in CSS pixels. Fixed, not measured: the
  // text changes and wraps, and the picture should not jump with it.
  const TEXT_ROOM = 60;
  // The least room between a button and the screen's side, in CSS pixels.
  const EDGE = 16;
  // Seconds the help line and the button stay over the picture after a pointer move or touch.
  const SHOWN_AFTER_INPUT = 3000;
  const root = document.documentElement;
  const stage = document.getElementById('stage');
  const safeArea = document.getElementById('safe-area');
  const canvas = document.getElementById('canvas');
  const firstPicture = document.getElementById('first-picture');
  const status = document.getElementById('status');
  const text = document.getElementById('text');
  const fullscreen = document.getElementById('fullscreen');

  // The picture's box in an area of the given device pixels: its size in device pixels and
  // the whole multiple it is, or 0 where it is scaled.
  function pictureBox(deviceWidth, deviceHeight) {
    const width =
        Math.floor(Math.min(deviceWidth, (deviceHeight * PICTURE_WIDTH) / PICTURE_HEIGHT));
    const whole = Math.floor(Math.min(deviceWidth / PICTURE_WIDTH, deviceHeight / PICTURE_HEIGHT));
    if (whole >= 1 && PICTURE_WIDTH * whole >= SMALLEST_SHARE_FOR_WHOLE * width) {
      return {width: PICTURE_WIDTH * whole, height: PICTURE_HEIGHT * whole, whole: whole};
    }
    return {width: width, height: Math.round((width * PICTURE_HEIGHT) / PICTURE_WIDTH), whole: 0};
  }

  // How far in from each side of the page the screen is free of notches and system edges,
  // in CSS pixels.
  function insets() {
    const free = safeArea.getBoundingClientRect();
    return {left: free.left, top: free.top, right: stage.clientWidth - free.right,
            bottom: stage.clientHeight - free.bottom};
  }
  Module.insets = insets;

  const overlaps = (a, b) => a.left < b.left + b.width && b.left < a.left + a.width &&
                             a.top < b.top + b.height && b.top < a.top + a.height;
  const place = (element, box) => Object.assign(element.style, {
    left: box.left + 'px', top: box.top + 'px',
    width: box.width + 'px', height: box.height + 'px'});

  // What the last fit was for and what it gave the picture, the button and the touch controls
  // (placed by touch.js as the fit tells it), as boxes on the page: whoever must know that the
  // page has fitted a screen before looking at it (the browser suite) waits for this.
  const keys = Array.from(document.querySelectorAll('.touch-key'));
  const boxOf = (element) => {
    const box = element.getBoundingClientRect();
    return [box.x, box.y, box.width, box.height];
  };
  function recordFit(width, height, ratio, free) {
    Module.lastFit = {
      width: width, height: height, ratio: ratio, insets: free,
      touch: root.classList.contains('touch'),
      picture: boxOf(canvas), fullscreen: fullscreen.hidden ? null : boxOf(fullscreen),
      controls: Object.fromEntries(keys.map((key) => [key.dataset.code, boxOf(key)])),
    };
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const viewWidth = stage.clientWidth;
    const viewHeight = stage.clientHeight;
    const free = insets();
    // Upright with touch, the controls go under the picture and its text (touch.js says how
    // much room they take).
    const upright = root.classList.contains('touch') && viewHeight > viewWidth;
    const controls = upright ? Module.uprightControlsRoom(viewWidth) + free.bottom : 0;
    const deviceWidth = Math.floor(viewWidth * ratio);
    const deviceHeight = Math.floor((viewHeight - controls - (upright ? TEXT_ROOM : 0)) * ratio);
    const box = pictureBox(deviceWidth, deviceHeight);
    // Room for the text underneath only where the picture need not shrink for it.
    const textUnder = upright || viewHeight - controls - box.height / ratio >= TEXT_ROOM;
    const usedHeight = box.height + Math.ceil(((textUnder ? TEXT_ROOM : 0) + controls) * ratio);
    // Whole device pixels from the page's corner, so that the multiple stays crisp.
    const left = Math.floor((deviceWidth - box.width) / 2) / ratio;
    const top = Math.max(0, Math.floor((Math.floor(viewHeight * ratio) - usedHeight) / 2)) / ratio;
    const picture = {left: left, top: top, width: box.width / ratio, height: box.height / ratio,
                     whole: box.whole, textRoom: TEXT_ROOM};
    place(canvas, picture);
    // The title picture until the game's first frame: in the same box, shown once it has it.
    place(firstPicture, picture);
    firstPicture.style.visibility = 'visible';
    place(status, picture);
    text.style.top = textUnder ? picture.top + picture.height + 'px' : '';
    text.style.bottom = textUnder ? '' : '0';
    text.classList.toggle('overlaid', !textUnder);
    // The button in the page's top right corner, in the safe area; it fades where it lies
    // over the picture.
    fullscreen.style.right = Math.max(EDGE, free.right) + 'px';
    fullscreen.style.top = Math.max(EDGE / 2, free.top) + 'px';
    const button = fullscreen.getBoundingClientRect();
    fullscreen.classList.toggle('overlaid', overlaps(
        {left: button.left, top: button.top, width: button.width, height: button.height},
        picture));
    Module.picture = picture;
    stage.dispatchEvent(new CustomEvent('picturefit', {detail: picture}));
    recordFit(viewWidth, viewHeight, ratio, free);
  }
  Module.fit = fit;

  window.addEventListener('resize', fit);
  // Insets change without a resize when the phone turns under its notch.
  new ResizeObserver(fit).observe(safeArea);
  // The device pixel ratio changes without a resize when the page is zoomed or moved to
  // another screen.
  function watchRatio() {
    matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)')
        .addEventListener('change', () => { fit(); watchRatio(); }, {once: true});
  }
  watchRatio();

  // What lies over the picture shows on a pointer move or a touch, and fades a few seconds
  // after the last.
  // The page's record of it: how many inputs have shown it, and whether it has faded since the
  // last (the browser suite waits for these).
  Module.overlay = {shownBy: 0, quiet: false};
  let quietTimer = 0;
  function showForAWhile() {
    stage.classList.remove('quiet');
    Module.overlay = {shownBy: Module.overlay.shownBy + 1, quiet: false};
    clearTimeout(quietTimer);
    quietTimer = setTimeout(() => {
      stage.classList.add('quiet');
      Module.overlay = {shownBy: Module.overlay.shownBy, quiet: true};
    }, SHOWN_AFTER_INPUT);
  }
  for (const type of ['pointermove', 'pointerdown', 'touchstart']) {
    window.addEventListener(type, showForAWhile, {passive: true, capture: true});
  }
  showForAWhile();

  // Full screen shows the whole stage, controls and all. The browser's own means of leaving
  // it (Escape, a gesture) work as usual; the game keeps the keyboard throughout.
  if (document.fullscreenEnabled) {
    fullscreen.hidden = false;
    // A click must not take the keyboard from the game.
    fullscreen.addEventListener('mousedown', (event) => event.preventDefault());
    fullscreen.addEventListener('click', () => {
      const request = document.fullscreenElement ? document.exitFullscreen()
                                                 : stage.requestFullscreen();
      request.catch(() => {}).finally(() => canvas.focus());
    });
    document.addEventListener('fullscreenchange', () => {
      fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
      canvas.focus();
      fit();
    });
  }
  fit();
})();
