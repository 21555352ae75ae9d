#!/usr/bin/env bash
# Cross-builds the Windows game with mingw-w64 and packs dist/quillmoor-windows-x86_64.zip:
# one self-contained GUI quillmoor.exe with 01_Images/ beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
needs WINDOWS_BUILD

build="$root/build-windows"
sdl="$build/sdl"
"$root/scripts/build-windows-sdl.sh" "$sdl"

cmake -S "$root" -B "$build/game" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DSDL2_DIR="$sdl/lib/cmake/SDL2" -DSDL2_image_DIR="$sdl/lib/cmake/SDL2_image" >/dev/null
# Only the game: the rest of the project's targets are Linux tools and tests.
cmake --build "$build/game" --target quillmoor --parallel 2 >/dev/null

name=quillmoor-windows-x86_64
stage="$build/stage"
rm -rf "$stage"
mkdir -p "$stage/$name/01_Images" "$root/dist"
cp "$build/game/quillmoor.exe" "$stage/$name/"
cp "$root"/01_Images/*.png "$stage/$name/01_Images/"
rm -f "$root/dist/$name.zip"
(cd "$stage" && cmake -E tar cf "$root/dist/$name.zip" --format=zip "$name")
ls -l "$root/dist/$name.zip"
