#!/usr/bin/env bash
# Builds the game (release) and starts it from the repository root, where 01_Images lives.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
needs BUILD
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --parallel "$(nproc)" >/dev/null
cd "$root"
exec "$root/build/quillmoor"
