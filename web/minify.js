// Shrinks the page and the game's script in a built folder for the download: the page's
// markup, its styles and its scripts (html-minifier-terser), and quillmoor.js (terser); names
// that other scripts reach (the page's `Module`, the game's globals) are kept, only local
// ones are shortened. The repository keeps the readable sources (web/); this runs on the
// stage, before the version is stamped and the gzip copies are made. With --worker it shrinks
// the folder's service-worker.js alone, which web/stamp_build.py writes last (the page
// registers it as the game starts, so its bytes come before the first frame too).
// Usage: node web/minify.js [--worker] FOLDER   (the tools from scripts/web-npm.sh)
'use strict';
const fs = require('fs');
const path = require('path');
const {createRequire} = require('module');
const tools = createRequire(path.join(__dirname, '..', 'tools', 'web-npm', 'package.json'));
const {minify: minifyScript} = tools('terser');
const {minify: minifyPage} = tools('html-minifier-terser');

// Local names shortened, dead code dropped; global names untouched (toplevel off).
const SCRIPT = {compress: {passes: 2}, mangle: true, format: {comments: false}};
// The game's script as well, but its bundle's index stays as the file packager writes it,
// `loadPackage({"files": [...]})`, which the browser suite reads to find an image in
// quillmoor.data (400 bytes more, gzipped, than folding it away).
const GAME_SCRIPT = {
  compress: {passes: 2, inline: false, reduce_vars: false},
  mangle: {reserved: ['loadPackage']},
  format: {comments: false, quote_keys: true},
};

async function main() {
  const workerOnly = process.argv[2] === '--worker';
  const folder = process.argv[workerOnly ? 3 : 2];
  if (!folder) {
    throw new Error('usage: node web/minify.js [--worker] FOLDER');
  }
  if (workerOnly) {
    const worker = path.join(folder, 'service-worker.js');
    const minified = await minifyScript(fs.readFileSync(worker, 'utf8'), SCRIPT);
    fs.writeFileSync(worker, minified.code);
    return;
  }
  const script = path.join(folder, 'quillmoor.js');
  const minified = await minifyScript(fs.readFileSync(script, 'utf8'), GAME_SCRIPT);
  fs.writeFileSync(script, minified.code);

  const page = path.join(folder, 'index.html');
  fs.writeFileSync(page, await minifyPage(fs.readFileSync(page, 'utf8'), {
    collapseWhitespace: true,
    conservativeCollapse: true,  // a space between inline elements stays one space
    removeComments: true,
    minifyCSS: true,
    minifyJS: SCRIPT,
  }));
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
