// Keeps one build of the game on the device, so that it plays with the network gone and starts
// at once on the next visit. The build writes this build's files and their SHA-256 digests
// into FILES (web/stamp_build.py); the worker keeps all of them, checked against their
// digests, in a cache of its own version before it may serve, so that it never serves one
// build's script with another's WebAssembly or images. A newer build's worker fetches its own
// files whole in the background while this one serves, waits, and takes over only at a start
// of the game that no other tab of it shares (web/offline.js asks it to); an update that fails
// or is cut leaves this version as it was, and the page is told which file could not be kept.
// Everything else (other pages, other folders, other builds' files) goes to the network as if
// there were no worker. The files are named by their content (web/stamp_build.py): another
// build's are other addresses. The page registers this script as service-worker.js?build=
// and its version, so that a new build's worker is a new address too.
'use strict';

const VERSION = '';
const FILES = {/* the build's files and their digests */};

// The folder the game lives in, and this version's cache in it: the same site may hold other
// copies of the game in other folders, each with its own worker and caches.
const BASE = new URL('./', self.location).href;
const CACHE_PREFIX = 'quillmoor ' + new URL(BASE).pathname + ' ';
const CACHE = CACHE_PREFIX + VERSION;
// The script and the WebAssembly have compressed copies, which the page fetches where it can
// unpack them (web/download.js); a host may have only the plain files.
const canUnpack = typeof DecompressionStream === 'function';

const hex = (buffer) => Array.from(new Uint8Array(buffer),
                                   (byte) => byte.toString(16).padStart(2, '0')).join('');

// The file's body as this build has it, kept as the page fetches it (its length counts the
// download's progress, and it is kept unpacked where the server compressed it on the way),
// and the name it is kept under; it throws where the body is cut or is another build's. A
// host that labels a compressed copy Content-Encoding: gzip (as Apache's AddEncoding does)
// has the browser unpack it on the way: that body is the plain file, checked against the
// plain file's digest and kept as that file, which the page then asks for.
async function checked(name, response) {
  const body = await response.arrayBuffer().catch(() => {
    throw new Error(name + ' broke off before its end');
  });
  const digest = hex(await crypto.subtle.digest('SHA-256', body));
  const plain = name.endsWith('.gz') ? name.slice(0, -'.gz'.length) : null;
  const keptAs = digest === FILES[name] ? name : plain && digest === FILES[plain] ? plain : null;
  if (keptAs === null) {
    throw new Error('the host sent ' + name + ' with content that is not this build\'s');
  }
  return [keptAs, new Response(body, {headers: {
    'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream',
    'Content-Length': String(body.byteLength)}})];
}

// One file of this build, checked, and the name it is kept under; or null where the host has
// not got it. At a first visit the page has just downloaded the game (and the browser its
// icons and manifest): the copy the browser's HTTP cache holds is taken where it is this
// build's, so that the game crosses a slow link once. Else, or where the host lets the browser
// keep none, it is fetched anew, never revalidated (a server that tells versions apart by
// their time to the second would call the copy just refused current).
async function fetchChecked(name) {
  const fromHttpCache = await fetch(BASE + name, {cache: 'only-if-cached', mode: 'same-origin'})
      .then((response) => response.ok ? checked(name, response) : null).catch(() => null);
  if (fromHttpCache) {
    return fromHttpCache;
  }
  const response = await fetch(BASE + name, {cache: 'reload'}).catch(() => {
    throw new Error(name + ' did not come: the connection failed');
  });
  if (response.status === 404) {
    return null;
  }
  if (!response.ok) {
    throw new Error('the host answered ' + response.status + ' for ' + name);
  }
  return checked(name, response);
}

// Each file the page may ask for, or the first of its alternatives that the host has.
function wanted() {
  return Object.keys(FILES).filter((name) => !name.endsWith('.gz')).map((name) =>
      canUnpack && FILES[name + '.gz'] ? [name + '.gz', name] : [name]);
}

async function keepThisVersion() {
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(wanted().map(async (alternatives) => {
      for (const name of alternatives) {
        const kept = await fetchChecked(name);
        if (kept) {
          return cache.put(BASE + kept[0], kept[1]);
        }
      }
      throw new Error(alternatives[alternatives.length - 1] + ' is not on the host');
    }));
  } catch (error) {
    // Half a version is no version: the one that serves now goes on alone, and the pages of
    // the game are told why.
    await caches.delete(CACHE);
    await tellThePages({notKept: error.message});
    throw error;
  }
}

// The tabs of the game in this folder, served by this worker or not.
const pagesOfTheGame = () => self.clients.matchAll({type: 'window', includeUncontrolled: true})
    .then((windows) => windows.filter((client) => client.url.startsWith(BASE)));

async function tellThePages(message) {
  for (const page of await pagesOfTheGame()) {
    page.postMessage(message);
  }
}

self.addEventListener('install', (event) => event.waitUntil(keepThisVersion()));

// This version serves from now on: the one before it goes, files and all.
self.addEventListener('activate', (event) => event.waitUntil(caches.keys().then((names) =>
    Promise.all(names.filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE)
                     .map((name) => caches.delete(name))))));

// The file of this folder a request is for, or null; the folder itself is its page.
function fileOf(request) {
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (request.method !== 'GET' || !url.href.startsWith(BASE)) {
    return null;
  }
  const name = url.href.slice(BASE.length) || 'index.html';
  // The page opened is the kept one; the page asking for its own file asks which build the
  // host serves now (web/offline.js), which only the host can say.
  if (name === 'index.html' && request.mode !== 'navigate') {
    return null;
  }
  return name in FILES ? name : null;
}

async function answer(request, name) {
  const cache = await caches.open(CACHE);
  const kept = await cache.match(BASE + name);
  if (kept) {
    return kept;
  }
  if (!(await cache.match(BASE + 'index.html'))) {
    // The browser has cleared the cache under the worker (short of room): the network, as
    // without a worker.
    return fetch(request);
  }
  // A copy this version does not keep (the plain script where the compressed one is kept, or
  // the other way round): the page then asks for the other, which is kept.
  return new Response(null, {status: 404, statusText: 'Not kept for offline play'});
}

self.addEventListener('fetch', (event) => {
  const name = fileOf(event.request);
  if (name !== null) {
    event.respondWith(answer(event.request, name));
  }
});

// A starting page finds this version waiting, fetched whole: it takes over now unless another
// tab of the game is open, which may still be loading the version before (whose files this
// version's activation removes). The answer says whether it did.
self.addEventListener('message', (event) => {
  if (event.data !== 'take over' || !event.ports[0]) {
    return;
  }
  event.waitUntil(pagesOfTheGame()
      .then((ours) => {
        const alone = ours.length <= 1;
        event.ports[0].postMessage(alone);
        return alone ? self.skipWaiting() : undefined;
      }));
});
