#!/usr/bin/env bash
# Cross-builds static SDL2 and SDL2_image (PNG through its built-in stb decoder, nothing
# else) for 64-bit Windows from Debian's own source packages, and installs them into
# PREFIX. Kept there: a second run with the same recipe returns at once.
# Usage: scripts/build-windows-sdl.sh PREFIX
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:?usage: build-windows-sdl.sh PREFIX}
toolchain="$root/cmake/toolchain-mingw-w64-x86_64.cmake"

# The recipe is this script plus the toolchain, comments aside: change a command or a
# setting in either and SDL is built again.
recipe=$(grep -hv '^[[:space:]]*\(#\|$\)' "$0" "$toolchain" | sha256sum | cut -d' ' -f1)
stamp="$prefix/.quillmoor-sdl-recipe"
if [ -f "$stamp" ] && [ "$(head -n1 "$stamp")" = "$recipe" ]; then
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A deb-src list of our own, with its own package lists and cache: the machine's apt
# configuration and state stay exactly as they were.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts" \
  "$work/src"
cat >"$work/apt/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename main
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $codename-security main
EOF
apt_options=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list"
  -o "Dir::Etc::SourceParts=$work/apt/parts"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache=$work/apt/cache"
)
# apt downloads as its unprivileged user when that user can write where the files go.
chmod 755 "$work"
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
  chown _apt "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"
fi
echo "Fetching Debian's SDL2 and SDL2_image sources" >&2
apt-get "${apt_options[@]}" -qq update
(cd "$work/src" && apt-get "${apt_options[@]}" -qq source libsdl2 libsdl2-image >/dev/null)

# The versions the game is built and tested against; anything else should be looked at
# before it ships.
only_directory() {
  local matches=("$work"/src/$1)
  if [ ${#matches[@]} -ne 1 ] || [ ! -d "${matches[0]}" ]; then
    echo "Expected one source tree $1 in Debian's source package, found: ${matches[*]}" >&2
    exit 1
  fi
  echo "${matches[0]}"
}
sdl_source=$(only_directory 'libsdl2-2.26.*')
image_source=$(only_directory 'libsdl2-image-2.6.*')

# SDL2_image 2.6.3's installed package file asks for libpng (and libjpeg) whenever PNG
# (JPEG) is on, even when stb decodes them; the game's configure would then fail for want
# of a library nothing links.
sed -i -E \
  's/^if\(SDL2IMAGE_(PNG|JPG) AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_\1 AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
  "$image_source/SDL2_imageConfig.cmake.in"
if [ "$(grep -c 'AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED' \
  "$image_source/SDL2_imageConfig.cmake.in")" -ne 2 ]; then
  echo "SDL2_image's package file has changed; the libpng mend no longer applies" >&2
  exit 1
fi

rm -rf "$prefix"
common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix")

echo "Building SDL2 from $(basename "$sdl_source")" >&2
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

echo "Building SDL2_image from $(basename "$image_source")" >&2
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

printf '%s\n%s\n%s\n' "$recipe" "$(basename "$sdl_source")" "$(basename "$image_source")" \
  >"$stamp"
