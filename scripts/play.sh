#!/usr/bin/env bash
# Builds the game (release) and starts it from the repository root, where 01_Images lives.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The game opens a window or nothing at all: without a display (an ssh session, a service) it
# would only exit with 255, which says nothing of why.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "play.sh: there is no display to show the game on (neither DISPLAY nor WAYLAND_DISPLAY" \
    "is set); start it from a desktop session, or with DISPLAY naming an X server." >&2
  exit 1
fi
source "$root/scripts/packages.sh"
needs BUILD
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --parallel "$(nproc)" >/dev/null
cd "$root"
status=0
"$root/build/quillmoor" || status=$?
# The game itself writes nothing (it runs with logging off): say what its -1 means.
if ((status == 255)); then
  echo "play.sh: the game did not start (exit status 255): another copy of it is running," \
    "no place for its single-copy lock could be used, or it found no display to open its" \
    "window on at ${DISPLAY:-${WAYLAND_DISPLAY}}." >&2
fi
exit "$status"
