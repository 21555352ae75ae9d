#!/usr/bin/env bash
# shellcheck disable=SC2034,SC2154  # arrays read, and kept_answers set, by static-sdl.sh
# Builds static SDL2 and SDL2_image for the browser (WebAssembly, Debian's emscripten) from
# Debian's own source packages, and installs them into PREFIX (kept there: see
# scripts/static-sdl.sh). Emscripten's own SDL ports would be downloaded: not those.
# Usage: scripts/build-web-sdl.sh [--ask-again] PREFIX
#   --ask-again  SDL's configure asks emscripten every question afresh, even when the answers
#                of this version are kept; fails when they differ from those kept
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
# Every byte of SDL is downloaded before the game's first frame: built for size, as the game is.
for_size=("-DCMAKE_C_FLAGS_RELEASE=-Oz -DNDEBUG")
# What SDL would carry for surfaces the game never makes: of its pixel code only the software
# renderer (the page's fall-back without WebGL), the conversions from a palette (a grey PNG
# decodes to one) and the plain format conversions (each image once as it becomes a texture;
# in software, every frame's background, since the canvas's pixels are BGR). Blending and all
# else go through SDL's general blitter, which gives the same pixels for the game's images,
# whose alpha is either none or whole. No YUV, no run-length blits, no drivers that draw
# nowhere (the game takes them for no display anyway: platform/sdl/video_driver.cpp), no
# HIDAPI (the browser's pads come through its Gamepad API) nor SDL's virtual pads.
lean="-DSDL_LEAN_AND_MEAN=1 -DSDL_VIDEO_RENDER_SW=1 -DSDL_HAVE_BLIT_1=1 -DSDL_HAVE_BLIT_N=1"
sdl_options=(-DSDL_PTHREADS=OFF "-DCMAKE_C_FLAGS_RELEASE=-Oz -DNDEBUG $lean"
  -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF -DSDL_HIDAPI=OFF)
image_options=("${for_size[@]}")
answers="web-emscripten-$(emcc -dumpversion)"
take_kept_answers "$answers" "$ask_again"
# The compiler is part of the recipe: another emscripten builds SDL again.
build_static_sdl "$prefix" "$0" <(emcc --version | sed -n 1p) "${kept_answers[@]}"
if $ask_again; then
  compare_kept_answers "$answers" "$prefix"
fi
