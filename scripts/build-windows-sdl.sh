#!/usr/bin/env bash
# Cross-builds static SDL2 and SDL2_image (PNG through its built-in stb decoder, nothing
# else) for 64-bit Windows from Debian's own source packages, and installs them into
# PREFIX. Kept there: a second run with the same recipe returns at once.
# Usage: scripts/build-windows-sdl.sh PREFIX
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:?usage: build-windows-sdl.sh PREFIX}
toolchain="$root/cmake/toolchain-mingw-w64-x86_64.cmake"

# The recipe is this script, the toolchain and the fetching of the sources, comments aside:
# change a command or a setting in any of them and SDL is built again.
recipe=$(grep -hv '^[[:space:]]*\(#\|$\)' "$0" "$toolchain" "$root/scripts/fetch-sdl-sources.sh" |
  sha256sum | cut -d' ' -f1)
stamp="$prefix/.quillmoor-sdl-recipe"
if [ -f "$stamp" ] && [ "$(head -n1 "$stamp")" = "$recipe" ]; then
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/scripts/fetch-sdl-sources.sh" "$work/src"
sdl_source="$work/src/SDL2"
image_source="$work/src/SDL2_image"

rm -rf "$prefix"
common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix")

echo "Building SDL2 from $(sed -n 1p "$work/src/versions")" >&2
# The game uses SDL's video, rendering, events, timers and files only: the subsystems it
# never starts stay out of the build and of the .exe.
unused_subsystems=()
for subsystem in AUDIO JOYSTICK HAPTIC HIDAPI SENSOR POWER LOCALE MISC; do
  unused_subsystems+=(-DSDL_"$subsystem"=OFF)
done
cmake -S "$sdl_source" -B "$work/build-sdl2" "${common[@]}" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF "${unused_subsystems[@]}" \
  >"$work/sdl2.log" 2>&1 ||
  { cat "$work/sdl2.log" >&2; exit 1; }
cmake --build "$work/build-sdl2" --parallel 2 >>"$work/sdl2.log" 2>&1 ||
  { tail -n 50 "$work/sdl2.log" >&2; exit 1; }
cmake --install "$work/build-sdl2" >/dev/null

echo "Building SDL2_image from $(sed -n 2p "$work/src/versions")" >&2
formats_off=()
for format in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do
  formats_off+=(-DSDL2IMAGE_"$format"=OFF)
done
cmake -S "$image_source" -B "$work/build-image" "${common[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF "${formats_off[@]}" \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" >"$work/image.log" 2>&1 ||
  { cat "$work/image.log" >&2; exit 1; }
cmake --build "$work/build-image" --parallel 2 >>"$work/image.log" 2>&1 ||
  { tail -n 50 "$work/image.log" >&2; exit 1; }
cmake --install "$work/build-image" >/dev/null

{ echo "$recipe"; cat "$work/src/versions"; } >"$stamp"
