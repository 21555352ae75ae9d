#!/usr/bin/env bash
# Remakes the six images in 01_Images from tools/imagegen (installs what it needs first), each
# then packed as small as lossless PNG allows by zopflipng: the same pixels in fewer bytes for
# every player to download (zopflipng is deterministic, so the files are always the same).
# With --check it writes them to a temporary folder instead and fails if any differs from
# the committed file.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/packages.sh"
needs IMAGES

build="$root/build-imagegen"
cmake -S "$root/tools/imagegen" -B "$build" >/dev/null
cmake --build "$build" --parallel 2 >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The six images into folder $1: drawn, then packed.
make_images() {
  mkdir -p "$scratch/drawn" "$1"
  "$build/imagegen" "$scratch/drawn"
  for file in "$scratch/drawn"/*.png; do
    # zopflipng keeps an existing output that is smaller: the old file goes first.
    rm -f "$1/$(basename "$file")"
    zopflipng -y "$file" "$1/$(basename "$file")" >/dev/null
  done
}

if [ "${1:-}" = "--check" ]; then
  out="$scratch/packed"
  make_images "$out"
  status=0
  for file in "$out"/*.png; do
    name=$(basename "$file")
    if ! cmp -s "$file" "$root/01_Images/$name"; then
      echo "01_Images/$name differs from what tools/imagegen makes" >&2
      status=1
    fi
  done
  [ $status -eq 0 ] && echo "01_Images matches tools/imagegen"
  exit $status
fi
make_images "$root/01_Images"
echo "Wrote the six images to 01_Images"
