#!/usr/bin/env bash
# Builds the game for web browsers with Debian's emscripten and packs
# dist/quillmoor-web.zip: one folder with index.html, quillmoor.js, quillmoor.wasm and
# quillmoor.data (the six images), all a static web server needs to host the game,
# gzip-compressed copies of the script and the WebAssembly, which the page fetches instead,
# and what stands for the page in a link preview, a tab or a home screen: its icons (the
# protagonist, by the project's icon maker), manifest.webmanifest and preview.png (the title
# screen's picture). The last step names every file but the page and its worker by its content
# and the build's version (web/stamp_build.py), which the page's service worker keeps whole for
# offline play.
# Usage: scripts/build-web.sh [--hosted-at URL]
#   --hosted-at URL  where the game will be hosted: the link preview's image is then given as
#                    an absolute address there (relative otherwise)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
source "$root/scripts/dist.sh"
needs WEB_BUILD
hosted_at=()
usage() {
  echo "usage: $0 [--hosted-at URL]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case $1 in
    --hosted-at)
      [ -n "${2:-}" ] || usage
      hosted_at=(--hosted-at "$2")
      shift 2
      ;;
    *) usage ;;
  esac
done
# Emscripten's JavaScript tools find their modules (acorn) where Debian keeps them, also when
# the node first on PATH is not Debian's own.
export NODE_PATH=/usr/share/nodejs

build="$root/build-web"
# CI runs the browser suite and the benchmarks side by side, and both build this: one at a
# time, the second finding it built.
mkdir -p "$build"
exec {lock}>"$build/.lock"
flock "$lock"
"$root/scripts/build-web-sdl.sh" "$build/sdl"
# (emcmake names the configure command it runs on the error stream: not an error.)
build_game_against_sdl "$build" "$build/sdl" emcmake cmake 2> >(grep -v "^configure: " >&2)

# The icon maker is a tool for this machine, built as the desktop game is.
tools="$build/tools"
cmake -S "$root" -B "$tools" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tools" --target quillmoor_icon_maker --parallel 2 >/dev/null

name=quillmoor-web
stage=$(new_stage "$build" "$name")
cp "$build/game/quillmoor.html" "$stage/index.html"
cp "$build/game/quillmoor.js" "$build/game/quillmoor.wasm" "$build/game/quillmoor.data" \
  "$stage/"
# 64: the tab's icon; 180: an iPhone's home screen; 192 and 512: the manifest's.
for size in 64 180 192 512; do
  "$tools/quillmoor_icon_maker" "$root/01_Images/protagonist_front.png" "$size" \
    "$stage/icon-$size.png"
done
cp "$root/web/manifest.webmanifest" "$stage/"
cp "$root/01_Images/title_back.png" "$stage/preview.png"
# The title picture written into the page, which shows it at once and hands it to the game.
python3 "$root/web/first_picture.py" "$stage/index.html" "$build/game/web-images"
# The page and the game's script as the download has them: minified (the sources stay
# readable in web/).
"$root/scripts/web-npm.sh"
node "$root/web/minify.js" "$stage"
# zopfli: the smallest gzip files there are, which any browser unpacks. (The images are
# PNGs, compressed already.)
for file in quillmoor.js quillmoor.wasm; do
  zopfli --gzip -c "$stage/$file" >"$stage/$file.gz"
done
# The files named by their content, the version, and the service worker that keeps this
# version's files on the device.
python3 "$root/web/stamp_build.py" "$stage" "${hosted_at[@]}" >/dev/null
node "$root/web/minify.js" --worker "$stage"
pack_dist "$build" "$name"
