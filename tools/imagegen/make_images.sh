#!/usr/bin/env bash
# Remakes the six images in 01_Images from tools/imagegen (installs what it needs first).
# With --check it writes them to a temporary folder instead and fails if any differs from
# the committed file.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/deps.sh" g++ cmake make libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev \
  fonts-dejavu-core

build="$root/build-imagegen"
cmake -S "$root/tools/imagegen" -B "$build" >/dev/null
cmake --build "$build" --parallel 2 >/dev/null

if [ "${1:-}" = "--check" ]; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  "$build/imagegen" "$out"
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
"$build/imagegen" "$root/01_Images"
echo "Wrote the six images to 01_Images"
