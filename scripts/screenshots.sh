#!/usr/bin/env bash
# Regenerates the README's screenshots in docs/screenshots/ from the running game, in a
# private Xvfb display, through the end-to-end test harness (which checks each picture
# against the frame it expects before keeping it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
needs TEST

build="${QUILLMOOR_BUILD_DIR:-$root/build-debug}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUILLMOOR_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target quillmoor_screenshots >/dev/null
QUILLMOOR_SCREENSHOT_DIR="$root/docs/screenshots" "$build/tests/e2e/quillmoor_screenshots"
echo "Screenshots written to $root/docs/screenshots/"
