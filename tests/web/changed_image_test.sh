#!/usr/bin/env bash
# A changed image reaches the browser's download: in a copy of the tree (its files as they
# stand, with the static SDL this tree built), builds the zip, changes a pixel of one image
# in 01_Images/, builds again, and checks that the zip's data file holds the changed image's
# pixels (and so not the old ones). Run by scripts/test-web.sh after its own build; ends with
# "changed image: N passed, N failed".
# Usage: tests/web/changed_image_test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/build-web"
git -C "$root" ls-files -z --cached --others --exclude-standard | tar -C "$root" --null --ignore-failed-read -T - -cf - |
  tar -C "$tree" -xf -
cp -a "$root/build-web/sdl" "$tree/build-web/sdl"

image=move_area.png
"$tree/scripts/build-web.sh" >/dev/null
# One pixel in a colour the image does not have.
convert "$tree/01_Images/$image" -fill '#13579b' -draw 'point 0,0' "$tree/01_Images/$image"
"$tree/scripts/build-web.sh" >/dev/null

mkdir "$work/site"
cmake -E chdir "$work/site" cmake -E tar xf "$tree/dist/quillmoor-web.zip"
/usr/bin/python3 "$root/tests/web/bundled_image.py" "$work/site/quillmoor-web" "$image" \
  "$work/bundled.png"
if differing=$(compare -metric AE "$tree/01_Images/$image" "$work/bundled.png" null: 2>&1); then
  echo "changed image: 1 passed, 0 failed"
else
  echo "the zip's $image is not the changed image: $differing pixels differ" >&2
  echo "changed image: 0 passed, 1 failed"
  exit 1
fi
