#!/usr/bin/env bash
# Plays the built game under valgrind's memcheck in a virtual X display: thousands of key
# events, hundreds of screen switches, then a close from the window manager. Fails on any
# invalid read or write, any use of uninitialised memory, a definite leak, an exit code
# other than 0, or a final screen other than the one the Return presses lead to.
# Usage: scripts/valgrind-run.sh [RETURN_PRESSES] [ARROW_PRESSES]   (default 300 and 1500)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/deps.sh" "${VALGRIND_PACKAGES[@]}"

returns=${1:-300}
arrows=${2:-1500}
# Three Return presses go round the screens once; ending on the title makes the last frame
# known without tracking where the protagonist walked.
returns=$(( (returns + 2) / 3 * 3 ))
# memcheck runs the game some twenty times slower: a press must last, and a gap between
# presses too, longer than one of its frames, or the game never sees it.
hold=${QUILLMOOR_VALGRIND_HOLD:-0.15}

build="$root/build-valgrind"
work=$(mktemp -d)
server_pid=""
wm_pid=""
game_pid=""
cleanup() {
  for pid in "$game_pid" "$wm_pid" "$server_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target quillmoor --parallel "$(nproc)" >/dev/null

# A display of our own: Xvfb picks a free number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

cd "$root"
# SDL's software renderer: under memcheck, Mesa's JIT-compiled OpenGL takes minutes to start
# and its code cannot be followed; the game's own code runs the same either way (the OpenGL
# path is covered by the sanitizer build's end-to-end tests).
export SDL_RENDER_DRIVER=software
# --keep-debuginfo names the frames of libraries unloaded before exit (the GL driver).
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --track-origins=yes --error-exitcode=99 --keep-debuginfo=yes \
  --suppressions="$root/tests/sanitizers/valgrind.supp" --log-file="$work/memcheck.log" \
  "$build/quillmoor" &
game_pid=$!

window=$(timeout 300 xdotool search --sync --onlyvisible --name '^Quillmoor$' | head -n1)
# SDL may replace its first window when the renderer is made: take the one still there.
sleep 5
window=$(xdotool search --onlyvisible --name '^Quillmoor$' | head -n1)
xdotool windowactivate --sync "$window"
sleep 2

tap() {  # key name: a press and release, each held past a frame
  xdotool keydown "$1" sleep "$hold" keyup "$1" sleep "$hold"
}
shot() {  # file: the window's picture
  import -silent -window "$window" "$1"
}

shot "$work/title.png"
RANDOM=20261214
keys=(Up Down Left Right)
events=0
returns_left=$returns
arrows_left=$arrows
while [ $(( returns_left + arrows_left )) -gt 0 ]; do
  # Spread the Return presses evenly through the arrow presses.
  if [ $(( RANDOM % (returns_left + arrows_left) )) -lt "$returns_left" ]; then
    tap Return
    returns_left=$((returns_left - 1))
  else
    tap "${keys[RANDOM % 4]}"
    arrows_left=$((arrows_left - 1))
  fi
  events=$((events + 2))
done
sleep 2
shot "$work/final.png"
different=$(compare -metric AE "$work/title.png" "$work/final.png" null: 2>&1 || true)

wmctrl -ic "$window"
status=0
wait "$game_pid" || status=$?
game_pid=""

echo "key events sent: $events ($returns Return presses, $arrows arrow presses)"
echo "pixels differing from the title screen at the end: $different"
# The game's own summary (a helper process that a system library forks reports its own).
game=$(sed -n 's/^==\([0-9]*\)== Command: .*quillmoor$/\1/p' "$work/memcheck.log")
grep -E "^==$game==.*(ERROR SUMMARY|definitely lost|indirectly lost|possibly lost)" \
  "$work/memcheck.log" | sed 's/^==[0-9]*== *//'
echo "exit status under memcheck: $status (99 means memcheck found errors)"
if [ "$status" -ne 0 ] || [ "$different" != "0" ]; then
  cp "$work/memcheck.log" "$root/build-valgrind/memcheck.log"
  echo "FAILED: the full memcheck log is in build-valgrind/memcheck.log" >&2
  exit 1
fi
echo "valgrind run: clean"
