// The game's download, written into the page itself so that it starts at once: the game's
// script, its WebAssembly and its images are fetched together, the page's message line counts
// the bytes as they come (the WebAssembly is compiled meanwhile), and the game's script runs
// once all three are here, handed the other two. The script and the WebAssembly are fetched
// as the gzip-compressed copies beside them (quillmoor.js.gz, quillmoor.wasm.gz), a third of
// the bytes from any static server, and unpacked by the browser. A file that does not come
// (an error from the server, a connection cut) is named on the page with Retry. A browser
// without streams to count the bytes with loads the game its own way: the script tag the
// build wrote, kept inert in the template above until then. Each file is asked for by the
// name its content gives it (the page's build-files list, written by web/stamp_build.py), so
// that no cache on the way can answer with another build's file; the page's words name the
// files as the game does.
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
    const brokeOff = () => new Error('The download of ' + name + ' broke off before its end.');
    if (name === 'quillmoor.wasm' && typeof WebAssembly.compileStreaming === 'function') {
      return compiledAsItComes(body, brokeOff);
    }
    return new Response(body).arrayBuffer().catch(() => {
      throw brokeOff();
    });
  }

  // The WebAssembly is compiled as its bytes come, off the page's main thread, rather than
  // after the whole download. A body that broke off is said as such; anything else that
  // stops the compile is the WebAssembly's own fault.
  function compiledAsItComes(body, brokeOff) {
    let broken = false;
    const reader = body.getReader();
    const watched = new ReadableStream({
      async pull(stream) {
        let read;
        try {
          read = await reader.read();
        } catch (error) {
          broken = true;
          stream.error(error);
          return;
        }
        if (read.done) {
          stream.close();
        } else {
          stream.enqueue(read.value);
        }
      },
    });
    const asWasm = new Response(watched, {headers: {'Content-Type': 'application/wasm'}});
    return WebAssembly.compileStreaming(asWasm).catch((error) => {
      throw broken ? brokeOff() : new Error('Quillmoor could not start its WebAssembly (' +
                                            error.message + ').');
    });
  }

  // The script runs from an address of its own (a blob's), which lets the browser compile it
  // off the page's main thread as it would a file's. An error's stack names that address,
  // which the page knows as the game's (page.js).
  function runGameScript(source) {
    const script = document.createElement('script');
    Module.gameScriptAddress = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
    script.src = Module.gameScriptAddress;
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
  // The downloads start once the page's first picture is painted, so that nothing holds up
  // that paint: as the browser reports the first paint where it does, else after the next
  // animation frame (at the latest after half a second); a hidden page paints nothing and
  // starts them at once.
  const firstPaint = new Promise((resolve) => {
    if (document.visibilityState !== 'visible') {
      resolve();
      return;
    }
    document.addEventListener('visibilitychange', resolve, {once: true});
    setTimeout(resolve, 500);
    if ((PerformanceObserver.supportedEntryTypes || []).includes('paint')) {
      new PerformanceObserver((entries, observer) => {
        observer.disconnect();
        resolve();
      }).observe({type: 'paint', buffered: true});
    } else {
      requestAnimationFrame(() => setTimeout(resolve, 0));
    }
  });
  // (Not before the page knows which build's files it may fetch: web/offline.js.)
  Promise.all([Module.mayFetchGameFiles, firstPaint])
      .then(() => Promise.all(files.map(download))).then(([script, wasm, data]) => {
    Module.instantiateWasm = (imports, receiveInstance) => {
      // A script and a WebAssembly file from different builds do not fit together. (The
      // WebAssembly came compiled, or as bytes where the browser compiles no stream.)
      const made = wasm instanceof WebAssembly.Module
          ? WebAssembly.instantiate(wasm, imports).then((instance) => ({instance, module: wasm}))
          : WebAssembly.instantiate(wasm, imports);
      made.then(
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
