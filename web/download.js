// The game's download, written into the page itself so that it starts at once: the game's
// script, its WebAssembly and its images are fetched together, the page's message line counts
// the bytes as they come, and the game's script runs once all three are here, handed the
// other two. The script and the WebAssembly are fetched as the gzip-compressed copies beside
// them (quillmoor.js.gz, quillmoor.wasm.gz), a third of the bytes from any static server, and
// unpacked by the browser. Whatever goes wrong here, the game's own loading takes over: the
// script tag the build wrote, kept inert in the template above until then.
(function () {
  'use strict';
  const message = document.getElementById('message');
  const files = ['quillmoor.js', 'quillmoor.wasm', 'quillmoor.data'];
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
    message.textContent = 'Downloading Quillmoor: ' + kilobytes(soFar) +
        (Number.isNaN(total) ? '' : ' of ' + kilobytes(total)) + ' kB';
  }

  async function download(name) {
    const packed = packedCopies.includes(name) && typeof DecompressionStream === 'function';
    let response = packed ? await fetch(name + '.gz') : null;
    const fromCopy = response !== null && response.ok;
    if (!fromCopy) {
      response = await fetch(name);
      if (!response.ok) {
        throw new Error(name + ': ' + response.status);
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
    return new Response(body).arrayBuffer();
  }

  function runGameScript(source) {
    const script = document.createElement('script');
    script.textContent = new TextDecoder().decode(source);
    document.body.appendChild(script);
  }

  function loadTheGamesOwnWay() {
    const template = document.getElementById('game-script');
    document.body.appendChild(document.importNode(template.content, true));
  }

  Promise.all(files.map(download)).then(([script, wasm, data]) => {
    const Module = window.Module = window.Module || {};
    Module.instantiateWasm = (imports, receiveInstance) => {
      WebAssembly.instantiate(wasm, imports).then(
          (result) => receiveInstance(result.instance, result.module),
          (error) => console.error('Quillmoor cannot start its WebAssembly:', error));
      return {};
    };
    Module.getPreloadedPackage = () => data;
    runGameScript(script);
  }, loadTheGamesOwnWay);
})();
