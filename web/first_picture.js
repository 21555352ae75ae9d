// The title screen's picture, shown at once in the canvas's place: the page carries its image
// file in itself (the build wrote it into the image's address), so the first paint needs no
// download. The game reads that same file as its title image (the bundle leaves it out), and
// its first frame, the same picture pixel for pixel, takes the image's place.
(function () {
  const picture = document.getElementById('first-picture');

  Module.onFirstFrame = () => picture.remove();

  // The image's file, as the game's own: written where the game looks for it before it starts.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    const source = picture.getAttribute('src');
    const packed = source.slice(source.indexOf(',') + 1);
    const bytes = Uint8Array.from(atob(packed), (character) => character.charCodeAt(0));
    const file = picture.dataset.file;
    FS.createPath('/', file.slice(0, file.lastIndexOf('/')), true, true);
    FS.writeFile('/' + file, bytes);
  });
})();
