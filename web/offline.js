// Offline play, the page's side (web/service-worker.js keeps the files). Once the game has
// downloaded at a first visit, the page hands its folder to the worker, which keeps this build
// whole on the device, and says once, under the picture, that the game now plays offline.
// Later starts are served from there, network or none. A build that a visit found newer on
// the server is fetched whole by its own worker meanwhile; the next start of the game that no
// other tab shares hands over to it before a file is fetched, and starts again as that build.
// Where no worker can run (a page from a network address over plain http, a browser without
// them, a private window refusing storage) the page works as it would without, and says
// nothing of it. A file the worker could not keep is said once, under the picture, and the
// game plays on from the network. Module.offline tells what it came to: 'unavailable',
// 'installing', 'ready' (this build is kept), 'update waiting', 'update failed'.
(function () {
  const note = document.getElementById('offline-note');
  const notKept = document.getElementById('not-kept');
  const workers = navigator.serviceWorker;
  const usable = workers !== undefined && window.isSecureContext &&
                 location.protocol !== 'file:';
  Module.offline = 'unavailable';
  // The page's icons and manifest are asked for once the page knows which build serves it.
  // A newer build that takes over at a start does so once the worker of the build before has
  // stopped, which Chromium has it do at once. A fetch that reaches that worker as it stops
  // (these, or the browser's own look for /favicon.ico, which the stand-in icon in the head
  // spares) starts it again like any other start, and the newer one is left waiting for
  // minutes.
  const addIconsAndManifest = () => {
    document.getElementById('icon-until-known').remove();
    document.head.appendChild(
        document.importNode(document.getElementById('head-links').content, true));
  };
  if (!usable) {
    addIconsAndManifest();
    Module.mayFetchGameFiles = Promise.resolve();
    Module.filesAreOneBuilds = () => true;
    Module.keepForOffline = () => {};
    Module.startAgain = () => location.reload();
    return;
  }

  // Each build's worker is its own address: a new build's is then fetched from the host
  // whatever a cache on the way (a CDN's edge) keeps of the one before.
  const ownBuild = document.documentElement.dataset.build;
  const workerOf = (build) => 'service-worker.js?build=' + build;

  // The build the host serves now, as its page says (null offline). The page is the one file
  // every host and cache hands out as it is now; a page served from the kept copy asks for it
  // at each start instead of the browser's look at the worker script, which a cache may keep.
  const buildOnTheHost = () => fetch('index.html', {cache: 'no-cache'})
      .then((response) => response.ok ? response.text() : '')
      .then((page) => new DOMParser().parseFromString(page, 'text/html').documentElement
                                    .dataset.build || null, () => null);

  // The worker's words for a file it could not keep, said once.
  workers.addEventListener('message', (event) => {
    if (event.data && event.data.notKept && notKept.hidden) {
      notKept.textContent = (workers.controller
          ? 'A new build of Quillmoor could not be kept on this device (' + event.data.notKept +
            '): the one kept here plays on.'
          : 'Quillmoor could not be kept on this device for offline play (' +
            event.data.notKept + '): it plays here while online.');
      notKept.hidden = false;
    }
  });
  workers.startMessages();

  // The worker whose build this page is. A newer build that takes over while the page still
  // fetches its files may have served some of them: such a page starts again, as that build.
  const servedBy = workers.controller;
  Module.filesAreOneBuilds = () => workers.controller === servedBy;

  // How long a build that said it takes over may take to do so. Chromium can leave it
  // waiting for minutes when the build before it is woken meanwhile: the page then goes on as
  // it is, and a takeover that comes later is caught by filesAreOneBuilds.
  const takeOverWithinMs = 2000;

  // A worker whose build was fetched whole and waits, asked to take over; settles once it has,
  // or has said no (another tab of the game is open), or has not within takeOverWithinMs.
  function handOverTo(waiting) {
    // Listened for before asking: the worker takes over as it answers, and its taking over can
    // reach this page before its answer does.
    const takenOver = new Promise((resolve) =>
        workers.addEventListener('controllerchange', resolve, {once: true}));
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = (event) => resolve(event.data);
      waiting.postMessage('take over', [channel.port2]);
    }).then((tookOver) => tookOver && Promise.race(
        [takenOver, new Promise((resolve) => setTimeout(resolve, takeOverWithinMs))]));
  }

  function handOverToAWaitingBuild() {
    return workers.getRegistration()
        .then((registration) => registration && registration.waiting &&
                                handOverTo(registration.waiting))
        .catch(() => {});
  }

  // Retry and Play again: the newer build is handed over from this page, which fetches
  // nothing now, and the page starts again as whichever build serves it then.
  // A page no worker serves has no newer build to hand over to: it reloads at once.
  Module.startAgain = () => {
    if (!servedBy) {
      location.reload();
      return;
    }
    handOverToAWaitingBuild().then(() => location.reload());
  };

  // A start that finds a newer build waiting (the page reloaded by the browser): handed over
  // before any file is fetched, and the page starts again as that build if it took over.
  Module.mayFetchGameFiles = (servedBy ? handOverToAWaitingBuild() : Promise.resolve())
      .then(() => {
        if (!Module.filesAreOneBuilds()) {
          location.reload();
          return new Promise(() => {});  // nothing of this build starts meanwhile
        }
        addIconsAndManifest();
      });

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
    workers.register(workerOf(ownBuild)).then((registration) => {
      const newer = registration.installing || registration.waiting;
      if (servedFromKept) {
        Module.offline = 'ready';
        if (newer) {
          Module.offline = newer.state === 'installed' ? 'update waiting' : Module.offline;
          follow(newer, 'update waiting', 'update failed');
        }
        registration.addEventListener('updatefound', () =>
            follow(registration.installing, 'update waiting', 'update failed'));
        buildOnTheHost().then((build) => build && build !== ownBuild &&
                                         workers.register(workerOf(build)))
            .catch(() => {});
      } else if (registration.active && !newer) {
        Module.offline = 'ready';
      } else {
        Module.offline = 'installing';
        follow(newer, 'ready', 'unavailable');
      }
    }, () => {});
  };
})();
