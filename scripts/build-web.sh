#!/usr/bin/env bash
# Builds the game for web browsers with Debian's emscripten and packs
# dist/quillmoor-web.zip: one folder with index.html, quillmoor.js, quillmoor.wasm and
# quillmoor.data (the six images), all a static web server needs to host the game,
# gzip-compressed copies of the script and the WebAssembly, which the page fetches instead,
# and what stands for the page in a link preview, a tab or a home screen: its icons (the
# protagonist, by the project's icon maker), manifest.webmanifest and preview.png (the title
# screen's picture).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
needs WEB_BUILD
# Emscripten's JavaScript tools find their modules (acorn) where Debian keeps them, also when
# the node first on PATH is not Debian's own.
export NODE_PATH=/usr/share/nodejs

build="$root/build-web"
sdl="$build/sdl"
"$root/scripts/build-web-sdl.sh" "$sdl"

# (emcmake names the configure command it runs on the error stream: not an error.)
emcmake cmake -S "$root" -B "$build/game" -DCMAKE_BUILD_TYPE=Release \
  -DSDL2_DIR="$sdl/lib/cmake/SDL2" -DSDL2_image_DIR="$sdl/lib/cmake/SDL2_image" \
  >/dev/null 2> >(grep -v "^configure: " >&2)
# Only the game: the rest of the project's targets are desktop tools and tests.
cmake --build "$build/game" --target quillmoor --parallel 2 >/dev/null

# The icon maker is a tool for this machine, built as the desktop game is.
tools="$build/tools"
cmake -S "$root" -B "$tools" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tools" --target quillmoor_icon_maker --parallel 2 >/dev/null

name=quillmoor-web
stage="$build/stage"
rm -rf "$stage"
mkdir -p "$stage/$name" "$root/dist"
cp "$build/game/quillmoor.html" "$stage/$name/index.html"
cp "$build/game/quillmoor.js" "$build/game/quillmoor.wasm" "$build/game/quillmoor.data" \
  "$stage/$name/"
# 64: the tab's icon; 180: an iPhone's home screen; 192 and 512: the manifest's.
for size in 64 180 192 512; do
  "$tools/quillmoor_icon_maker" "$root/01_Images/protagonist_front.png" "$size" \
    "$stage/$name/icon-$size.png"
done
cp "$root/web/manifest.webmanifest" "$stage/$name/"
cp "$root/01_Images/title_back.png" "$stage/$name/preview.png"
# zopfli: the smallest gzip files there are, which any browser unpacks. (The images are
# PNGs, compressed already.)
for file in quillmoor.js quillmoor.wasm; do
  zopfli --gzip -c "$stage/$name/$file" >"$stage/$name/$file.gz"
done
rm -f "$root/dist/$name.zip"
(cd "$stage" && cmake -E tar cf "$root/dist/$name.zip" --format=zip "$name")
ls -l "$root/dist/$name.zip"
