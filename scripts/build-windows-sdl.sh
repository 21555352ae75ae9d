#!/usr/bin/env bash
# shellcheck disable=SC2034  # configure and the option arrays are read by build_static_sdl
# Cross-builds static SDL2 and SDL2_image for 64-bit Windows from Debian's own source
# packages, and installs them into PREFIX (kept there: see scripts/static-sdl.sh).
# Usage: scripts/build-windows-sdl.sh PREFIX
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:?usage: build-windows-sdl.sh PREFIX}
toolchain="$root/cmake/toolchain-mingw-w64-x86_64.cmake"
source "$root/scripts/static-sdl.sh"

configure=(cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain")
sdl_options=()
# PNG through stb, not through Windows' own image codecs.
image_options=(-DSDL2IMAGE_BACKEND_WIC=OFF)
build_static_sdl "$prefix" "$0" "$toolchain"
