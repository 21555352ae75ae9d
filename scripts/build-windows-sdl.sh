#!/usr/bin/env bash
# shellcheck disable=SC2034  # configure and the option arrays are read by build_static_sdl
# Cross-builds static SDL2 and SDL2_image for 64-bit Windows from Debian's own source
# packages, and installs them into PREFIX (kept there: see scripts/static-sdl.sh).
# Usage: scripts/build-windows-sdl.sh [--ask-again] PREFIX
#   --ask-again  SDL's configure asks MinGW every question afresh, even when the answers of
#                this version are kept; fails when they differ from those kept
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ask_again=false
if [ "${1:-}" = --ask-again ]; then
  ask_again=true
  shift
fi
prefix=${1:?usage: build-windows-sdl.sh [--ask-again] PREFIX}
toolchain="$root/cmake/toolchain-mingw-w64-x86_64.cmake"
source "$root/scripts/static-sdl.sh"

configure=(cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain")
sdl_options=()
# PNG through stb, not through Windows' own image codecs.
image_options=(-DSDL2IMAGE_BACKEND_WIC=OFF)
# The answers depend on the compiler and on MinGW's headers and libraries: both versions.
compiler=$(dpkg-query -W -f='${Version}_' gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev)
answers="windows-mingw-${compiler%_}"
take_kept_answers "$answers" "$ask_again"
# The compiler is part of the recipe: another MinGW builds SDL again.
build_static_sdl "$prefix" "$0" "$toolchain" <(echo "$compiler") "${kept_answers[@]}"
if $ask_again; then
  compare_kept_answers "$answers" "$prefix"
fi
