// The picture's place on the page: as large as the window allows at 16 : 9, in whole multiples
// of the game's 960 x 540 in the screen's own (device) pixels where one fits, so every game
// pixel is a square of whole screen pixels; scaled without smoothing where none fits. Text
// goes under the picture when there is room for it, and over the picture's foot when not.
// Also the full-screen button. Runs before the game's own script.
(function () {
  const PICTURE_WIDTH = 960;
  const PICTURE_HEIGHT = 540;
  // Room for two lines of text under the picture, in CSS pixels. Fixed, not measured: the
  // text changes and wraps, and the picture should not jump with it.
  const TEXT_ROOM = 60;
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('canvas');
  const text = document.getElementById('text');
  const fullscreen = document.getElementById('fullscreen');

  // The largest box for the picture in an area of the given device pixels: its size in
  // device pixels and the whole multiple it is, or 0 where it is scaled.
  function largestBox(deviceWidth, deviceHeight) {
    const whole = Math.floor(Math.min(deviceWidth / PICTURE_WIDTH, deviceHeight / PICTURE_HEIGHT));
    if (whole >= 1) {
      return {width: PICTURE_WIDTH * whole, height: PICTURE_HEIGHT * whole, whole: whole};
    }
    const width = Math.floor(Math.min(deviceWidth, (deviceHeight * PICTURE_WIDTH) / PICTURE_HEIGHT));
    return {width: width, height: Math.round((width * PICTURE_HEIGHT) / PICTURE_WIDTH), whole: 0};
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const viewWidth = stage.clientWidth;
    const viewHeight = stage.clientHeight;
    const deviceWidth = Math.floor(viewWidth * ratio);
    const deviceHeight = Math.floor(viewHeight * ratio);
    const textHeight = Math.ceil(TEXT_ROOM * ratio);
    // Room for the text underneath only where the picture need not shrink for it.
    const whole = largestBox(deviceWidth, deviceHeight);
    const withTextRoom = largestBox(deviceWidth, deviceHeight - textHeight);
    const tight = withTextRoom.width !== whole.width;
    const box = tight ? whole : withTextRoom;
    const usedHeight = tight ? box.height : box.height + textHeight;
    // Whole device pixels from the page's corner, so that the multiple stays crisp.
    const left = Math.floor((deviceWidth - box.width) / 2) / ratio;
    const top = Math.floor((deviceHeight - usedHeight) / 2) / ratio;
    const picture = {left: left, top: top, width: box.width / ratio, height: box.height / ratio,
                     whole: box.whole};
    canvas.style.left = picture.left + 'px';
    canvas.style.top = picture.top + 'px';
    canvas.style.width = picture.width + 'px';
    canvas.style.height = picture.height + 'px';
    stage.classList.toggle('tight', tight);
    text.style.top = tight ? '' : picture.top + picture.height + 'px';
    Module.picture = picture;
    stage.dispatchEvent(new CustomEvent('picturefit', {detail: picture}));
  }

  window.addEventListener('resize', fit);
  // The device pixel ratio changes without a resize when the page is zoomed or moved to
  // another screen.
  function watchRatio() {
    matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)')
        .addEventListener('change', () => { fit(); watchRatio(); }, {once: true});
  }
  watchRatio();
  fit();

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
    });
  }
})();
