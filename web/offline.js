// Offline play, the page's side (web/service-worker.js keeps the files). Once the game has
// downloaded at a first visit, the page hands its folder to the worker, which keeps this build
// whole on the device, and says once, under the picture, that the game now plays offline.
// Later starts are served from there, network or none. A build that a visit found newer on
// the server is fetched whole by its own worker meanwhile; the next start of the game that no
// other tab shares hands over to it before a file is fetched, and starts again as that build.
// Where no worker can run (a page from a network address over plain http, a browser without
// them, a private window refusing storage) the page works as it would without, and says
// nothing of it. Module.offline tells what it came to: 'unavailable', 'installing', 'ready'
// (this build is kept), 'update waiting', 'update failed'.
(function () {
  const note = document.getElementById('offline-note');
  const workers = navigator.serviceWorker;
  const usable = workers !== undefined && window.isSecureContext &&
                 location.protocol !== 'file:';
  Module.offline = 'unavailable';
  if (!usable) {
    Module.mayFetchGameFiles = Promise.resolve();
    Module.keepForOffline = () => {};
    return;
  }

  // A worker whose build was fetched whole and waits: asked to take over; the page then starts
  // again as that build (never this page's scripts with that build's files).
  function handOverTo(waiting) {
    // Listened for before asking: the worker takes over as it answers, and its taking over can
    // reach this page before its answer does.
    const takenOver = new Promise((resolve) =>
        workers.addEventListener('controllerchange', resolve, {once: true}));
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = (event) => resolve(event.data);
      waiting.postMessage('take over', [channel.port2]);
    }).then((tookOver) => {
      if (!tookOver) {
        return;
      }
      return takenOver.then(() => {
        location.reload();
        return new Promise(() => {});  // nothing of this build starts meanwhile
      });
    });
  }

  Module.mayFetchGameFiles = (workers.controller ? workers.getRegistration() : Promise.resolve())
      .then((registration) => registration && registration.waiting &&
                              handOverTo(registration.waiting))
      .catch(() => {});

  // How a worker that is being installed ends: activated or thrown away (its files did not
  // all come, or storage was refused).
  function follow(worker, onceKept, failed) {
    worker.addEventListener('statechange', () => {
      if (worker.state === (onceKept === 'update waiting' ? 'installed' : 'activated')) {
        Module.offline = onceKept;
        if (onceKept === 'ready') {
          note.hidden = false;
        }
      } else if (worker.state === 'redundant' && Module.offline !== onceKept) {
        Module.offline = failed;
      }
    });
  }

  // Called once the game's files have come: a worker fetching them again competes with
  // nothing then.
  Module.keepForOffline = () => {
    const servedFromKept = workers.controller !== null;
    workers.register('service-worker.js').then((registration) => {
      const newer = registration.installing || registration.waiting;
      if (servedFromKept) {
        Module.offline = 'ready';
        if (newer) {
          Module.offline = newer.state === 'installed' ? 'update waiting' : Module.offline;
          follow(newer, 'update waiting', 'update failed');
        }
        registration.addEventListener('updatefound', () =>
            follow(registration.installing, 'update waiting', 'update failed'));
        // (Browsers look too, at navigations, but not all at each.)
        registration.update().catch(() => {});
      } else if (registration.active && !newer) {
        Module.offline = 'ready';
      } else {
        Module.offline = 'installing';
        follow(newer, 'ready', 'unavailable');
      }
    }, () => {});
  };
})();
