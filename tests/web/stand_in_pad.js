// A pad for the browser suite, put in before the page's own scripts: navigator.getGamepads
// answers with one "standard" pad once standInPad.plugIn() has been called, and
// standInPad.hold(button, held) presses and lets go of its buttons. As a real pad's, its
// timestamp moves whenever its state changes.
(function () {
  const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
  const pad = {id: 'Stand-in pad', index: 0, connected: false, mapping: 'standard',
               timestamp: performance.now(), axes: [0, 0, 0, 0], buttons: buttons};
  navigator.getGamepads = () => [pad.connected ? pad : null, null, null, null];
  window.standInPad = {
    plugIn() {
      pad.connected = true;
      pad.timestamp = performance.now();
      const event = new Event('gamepadconnected');
      event.gamepad = pad;
      window.dispatchEvent(event);
    },
    hold(button, held) {
      Object.assign(buttons[button], {pressed: held, touched: held, value: held ? 1 : 0});
      pad.timestamp = performance.now();
    },
  };
})();
