#!/usr/bin/env bash
# Fetches Debian's SDL2 and SDL2_image sources, the versions the game is built and tested
# against, into DEST/SDL2 and DEST/SDL2_image, ready for a static cross build (Windows, the
# browser). Their version names go to DEST/versions.
# Usage: scripts/fetch-sdl-sources.sh DEST
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:?usage: fetch-sdl-sources.sh DEST}

unpacked="$dest/unpacked"
rm -rf "$dest"
"$root/scripts/fetch-debian-sources.sh" "$unpacked" libsdl2 libsdl2-image

# Anything but these versions should be looked at before it ships.
only_directory() {
  # $1 is a glob pattern (a versioned folder name): unquoted on purpose.
  local matches
  mapfile -t matches < <(compgen -G "$unpacked/$1")
  if [ ${#matches[@]} -ne 1 ] || [ ! -d "${matches[0]}" ]; then
    echo "Expected one source tree $1 in Debian's source package, found: ${matches[*]}" >&2
    exit 1
  fi
  echo "${matches[0]}"
}
sdl_source=$(only_directory 'libsdl2-2.26.*')
image_source=$(only_directory 'libsdl2-image-2.6.*')
printf '%s\n%s\n' "$(basename "$sdl_source")" "$(basename "$image_source")" >"$dest/versions"
mv "$sdl_source" "$dest/SDL2"
mv "$image_source" "$dest/SDL2_image"
rm -rf "$unpacked"

# SDL2_image 2.6.3's installed package file asks for libpng (and libjpeg) whenever PNG
# (JPEG) is on, even when stb decodes them; the game's configure would then fail for want
# of a library nothing links.
config="$dest/SDL2_image/SDL2_imageConfig.cmake.in"
sed -i -E \
  's/^if\(SDL2IMAGE_(PNG|JPG) AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_\1 AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
  "$config"
if [ "$(grep -c 'AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED' "$config")" -ne 2 ]; then
  echo "SDL2_image's package file has changed; the libpng mend no longer applies" >&2
  exit 1
fi
