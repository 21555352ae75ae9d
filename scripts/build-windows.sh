#!/usr/bin/env bash
# Cross-builds the Windows game with mingw-w64 and packs dist/quillmoor-windows-x86_64.zip:
# one self-contained GUI quillmoor.exe with 01_Images/ beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
source "$root/scripts/dist.sh"
needs WINDOWS_BUILD

build="$root/build-windows"
"$root/scripts/build-windows-sdl.sh" "$build/sdl"
build_game_against_sdl "$build" "$build/sdl" \
  cmake -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-x86_64.cmake"

name=quillmoor-windows-x86_64
stage=$(new_stage "$build" "$name")
mkdir "$stage/01_Images"
cp "$build/game/quillmoor.exe" "$stage/"
cp "$root"/01_Images/*.png "$stage/01_Images/"
pack_dist "$build" "$name"
