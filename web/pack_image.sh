#!/usr/bin/env bash
# Packs one of the game's images for the browser's download as small as lossless PNG allows
# (zopflipng), and stops the build unless the packed file holds exactly the pixels of the
# image given (ImageMagick's compare): the player sees what the desktop game shows.
# Usage: web/pack_image.sh IMAGE PACKED
set -euo pipefail
image=${1:?usage: pack_image.sh IMAGE PACKED}
packed=${2:?usage: pack_image.sh IMAGE PACKED}
mkdir -p "$(dirname "$packed")"
rm -f "$packed"
zopflipng -y "$image" "$packed" >/dev/null
# (compare prints the count of differing pixels on its error stream, 0 when they are one.)
if ! differing=$(compare -metric AE "$image" "$packed" null: 2>&1); then
  echo "$packed: $differing pixels differ from $image" >&2
  rm -f "$packed"
  exit 1
fi
