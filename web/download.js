// The game's download, written into the page itself so that it starts at once: the game's
// script, its WebAssembly and its images are fetched together, the page's message line counts
// the bytes as they come, and the game's script runs once all three are here, handed the
// other two. The script and the WebAssembly are fetched as the gzip-compressed copies beside
// them (quillmoor.js.gz, quillmoor.wasm.gz), a third of the bytes from any static server, and
// unpacked by the browser. A file that does not come (an error from the server, a connection
// cut) is named on the page with Retry. A browser without streams to count the bytes with
// loads the game its own way: the script tag the build wrote, kept inert in the template
// above until then. Each file is asked for by the name its content gives it (the page's
// build-files list, written by web/stamp_build.py), so that no cache on the way can answer with
// another build's file; the page's words name the files as the game does.
(function () {
  'use strict';
  const files = ['quillmoor.js', 'quillmoor.wasm', 'quillmoor.data'];
  const named = JSON.parse(document.getElementById('build-files').textContent);
  const address = (name) => named[name] || name;
  // The game's script asks for its WebAssembly and its images so, where it loads them itself.
  Module.locateFile = (name, folder) => folder + address(name);
  const packedCopies = ['quillmoor.js', 'quillmoor.wasm'];
  const received = {};
  const sizes = {};

  const kilobytes = (bytes) => Math.round(bytes / 1000).toLocaleString('en');
  function showProgress() {
    let soFar = 0;
    let total = 0;
    for (const name of files) {
      soFar += received[name] || 0;
      total += sizes[name];  // not a number while any size is unknown
    }
    // A server that compresses on the fly does not say how much is coming.
    Module.showProgress('Downloading Quillmoor: ' + kilobytes(soFar) +
                        (Number.isNaN(total) ? '' : ' of ' + kilobytes(total)) + ' kB',
                        Number.isNaN(total) ? 0 : soFar / total);
  }

  // A fetch of the file (or of its compressed copy, suffix '.gz') that fails, in the words
  // the page shows.
  async function fetchOrSay(name, suffix = '') {
    try {
      return await fetch(address(name) + suffix);
    } catch (error) {
      throw new Error('Quillmoor could not download ' + name + suffix +
                      ': the connection failed.');
    }
  }

  async function download(name) {
    const packed = packedCopies.includes(name) && typeof DecompressionStream === 'function';
    let response = packed ? await fetchOrSay(name, '.gz') : null;
    const fromCopy = response !== null && response.ok;
    if (!fromCopy) {
      response = await fetchOrSay(name);
      if (!response.ok) {
        throw new Error('Quillmoor could not download ' + name + ': the server answered ' +
                        response.status + (response.statusText ? ' ' + response.statusText : '') +
                        '.');
      }
    }
    // A body the server compressed itself arrives unpacked, and its length says nothing of it.
    const serverEncoded = response.headers.get('Content-Encoding') !== null;
    if (!serverEncoded && response.headers.get('Content-Length') !== null) {
      sizes[name] = Number(response.headers.get('Content-Length'));
    }
    let body = response.body.pipeThrough(new TransformStream({
      transform(chunk, stream) {
        received[name] = (received[name] || 0) + chunk.byteLength;
        showProgress();
        stream.enqueue(chunk);
      },
    }));
    if (fromCopy && !serverEncoded) {
      body = body.pipeThrough(new DecompressionStream('gzip'));
    }
    return new Response(body).arrayBuffer().catch(() => {
      throw new Error('The download of ' + name + ' broke off before its end.');
    });
  }

  function runGameScript(source) {
    const script = document.createElement('script');
    // Named as the file it came from, so that an error's stack says it came from the game.
    script.textContent = new TextDecoder().decode(source) + '\n//# sourceURL=quillmoor.js';
    document.body.appendChild(script);
  }

  function loadTheGamesOwnWay() {
    const template = document.importNode(document.getElementById('game-script').content, true);
    template.querySelector('script').addEventListener('error', () => Module.showFailure(
        'Quillmoor could not download its script (quillmoor.js).'));
    document.body.appendChild(template);
  }

  if (location.protocol === 'file:') {
    return;
  }
  if (typeof TransformStream !== 'function' || !('body' in Response.prototype)) {
    loadTheGamesOwnWay();
    return;
  }
  // (Not before the page knows which build's files it may fetch: web/offline.js.)
  Module.mayFetchGameFiles.then(() => Promise.all(files.map(download))).then(([script, wasm, data]) => {
    Module.instantiateWasm = (imports, receiveInstance) => {
      // A script and a WebAssembly file from different builds do not fit together.
      WebAssembly.instantiate(wasm, imports).then(
          (result) => receiveInstance(result.instance, result.module),
          (error) => Module.showFailure('Quillmoor could not start its WebAssembly (' +
                                        error.message + ').'));
      return {};
    };
    Module.getPreloadedPackage = () => data;
    if (!Module.filesAreOneBuilds()) {
      location.reload();  // a newer build took over as they came: it serves the page now
      return;
    }
    runGameScript(script);
    Module.keepForOffline();
  }, (error) => Module.showFailure(error.message));
})();
