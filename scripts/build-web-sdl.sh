#!/usr/bin/env bash
# shellcheck disable=SC2034  # configure and the option arrays are read by build_static_sdl
# Builds static SDL2 and SDL2_image for the browser (WebAssembly, Debian's emscripten) from
# Debian's own source packages, and installs them into PREFIX (kept there: see
# scripts/static-sdl.sh). Emscripten's own SDL ports would be downloaded: not those.
#
# SDL's configure asks the compiler some 160 questions (has it strlen? does it take -Wall?),
# each answered by building a small program through emcc: six minutes of one core, more than
# the build itself. The answers depend on the emscripten alone, so those for each version
# met so far are kept in cmake/sdl-web-checks-VERSION.cmake, and the configure takes them
# from there. Another version is asked afresh; its answers are left in
# PREFIX/sdl-checks.cmake, to keep under that name.
# Usage: scripts/build-web-sdl.sh [--ask-again] PREFIX
#   --ask-again  asks every question afresh all the same, and fails when the answers differ
#                from the ones kept for this emscripten
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ask_again=false
if [ "${1:-}" = --ask-again ]; then
  ask_again=true
  shift
fi
prefix=${1:?usage: build-web-sdl.sh [--ask-again] PREFIX}
source "$root/scripts/static-sdl.sh"
# Emscripten's JavaScript tools find their modules (acorn) where Debian keeps them, also when
# the node first on PATH is not Debian's own.
export NODE_PATH=/usr/share/nodejs

configure=(emcmake cmake)
# A page has one thread; the frame loop sleeps through the browser's event loop instead.
sdl_options=(-DSDL_PTHREADS=OFF)
image_options=()
version=$(emcc -dumpversion)
kept="$root/cmake/sdl-web-checks-$version.cmake"
answers=()
if [ -f "$kept" ] && ! $ask_again; then
  sdl_options+=(-C "$kept")
  answers=("$kept")
else
  echo "SDL's configure asks emscripten $version its questions afresh: minutes" >&2
fi
# The compiler is part of the recipe: another emscripten builds SDL again. So are the answers
# it is given.
build_static_sdl "$prefix" "$0" <(emcc --version | sed -n 1p) "${answers[@]}"

if $ask_again; then
  if ! diff -u <(grep -v '^#' "$kept") "$prefix/sdl-checks.cmake"; then
    echo "The answers kept in $kept differ from emscripten $version's (above)" >&2
    exit 1
  fi
  echo "The answers kept in $kept are emscripten $version's own"
fi
