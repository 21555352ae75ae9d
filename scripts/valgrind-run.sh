#!/usr/bin/env bash
# Plays the built game under valgrind's memcheck in a virtual X display: thousands of key
# events, hundreds of screen switches, then a close from the window manager. Fails on any
# invalid read or write, any use of uninitialised memory, a definite leak, an exit code
# other than 0, or a Return press that does not lead to exactly the next screen.
# Usage: scripts/valgrind-run.sh [RETURN_PRESSES] [ARROW_PRESSES]   (default 200 and 1300)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
source "$root/scripts/virtual-desktop.sh"
needs VALGRIND

returns=${1:-200}
arrows=${2:-1300}

build="$root/build-valgrind"
work=$(mktemp -d)
game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  stop_virtual_desktop
  rm -rf "$work"
}
trap cleanup EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUILLMOOR_BUILD_PRESENT_SHIM=ON >/dev/null
cmake --build "$build" --target quillmoor_test_game quillmoor_present_shim --parallel "$(nproc)" >/dev/null

# A desktop of our own. Keys held here never auto-repeat: at memcheck's pace SDL can take a
# repeat for a new press.
start_virtual_desktop "$work/desktop" -ardelay 600000
mkdir -m 700 "$work/runtime"
# The game as the tests run it keeps its single-copy lock here, apart from any other copy.
export XDG_RUNTIME_DIR="$work/runtime" QUILLMOOR_TEST_LOCK_DIR="$work/runtime"

cd "$root"
# SDL's software renderer: under memcheck, Mesa's JIT-compiled OpenGL takes minutes to start
# and its code cannot be followed; the game's own code runs the same either way (the OpenGL
# path is covered by the sanitizer build's end-to-end tests).
export SDL_RENDER_DRIVER=software
# The present shim logs each frame the game presents: memcheck runs the game many times slower,
# and every key is held until frames show the game has read it.
presents="$work/presents.log"
# --keep-debuginfo names the frames of libraries unloaded before exit (the GL driver); add
# --track-origins=yes to trace a use of uninitialised memory (it halves the game's pace).
LD_PRELOAD="$build/bench/libquillmoor_present_shim.so${LD_PRELOAD:+:$LD_PRELOAD}" \
  PRESENT_SHIM_LOG="$presents" \
  valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --error-exitcode=99 --keep-debuginfo=yes \
  --suppressions="$root/tests/sanitizers/valgrind.supp" --log-file="$work/memcheck.log" \
  "$build/quillmoor_test_game" &
game_pid=$!

# lines_so_far PATTERN: how many of the present shim's log lines match PATTERN so far.
lines_so_far() {
  if [ -f "$presents" ]; then grep -c "$1" "$presents" || true; else echo 0; fi
}
# after_lines PATTERN COUNT MORE: true once MORE lines matching PATTERN have come after COUNT,
# false when a minute passes first.
after_lines() {
  for _ in $(seq 600); do
    [ "$(lines_so_far "$1")" -ge $(($2 + $3)) ] && return 0
    sleep 0.1
  done
  return 1
}
# Frames presented: the shim's "repaint" lines (a covered window drawn again) are not.
frames_so_far() { lines_so_far '^[0-9]'; }
after_frames() { after_lines '^[0-9]' "$@"; }
# Turns of the game's loop: the shim's "turn" lines, one each time the game has taken every
# event it had. They come whether the frame is drawn or not (a frame that shows nothing new
# need not be), so they are what a key waits on.
turns_so_far() { lines_so_far '^turn '; }
after_turns() { after_lines '^turn ' "$@"; }
# key_until_read down|up KEY: the key goes down or up, and stays so until a frame has read
# it. The count is taken once the event is sent: the next turn may have taken its events
# before it came, the one after took it, and the third ends the frame after the one that
# read it.
key_until_read() {
  xdotool "key$1" "$2"
  after_turns "$(turns_so_far)" 3
}

# SDL may replace its first window when the renderer is made: the window there once the
# first frame has been presented is the game's.
timeout 300 xdotool search --sync --onlyvisible --name '^Quillmoor$' >/dev/null
after_frames 0 1 || { echo "the game's window showed, but no frame within a minute" >&2; exit 1; }
window=$(xdotool search --onlyvisible --name '^Quillmoor$' | head -n1)
xdotool windowactivate --sync "$window"
# A window without the keyboard runs no frame (the game sleeps in its event wait, which logs
# no turn): turns again mean the game has it. (A frame on the still title screen need not
# present anything, so frames are no sign here.)
after_turns "$(turns_so_far)" 2 ||
  { echo "the game ran no frame within a minute of its window being activated" >&2; exit 1; }

tap() {  # key name: a press and release, each read by a frame
  key_until_read down "$1" && key_until_read up "$1" ||
    problem="after $switches screen switches, the game read no frame of $1 within a minute"
}
# The title and terminal screens are their pictures drawn as they are, so each is known by
# its pixels; any other picture is the conquest screen.
picture_sum() { convert "$root/01_Images/$1" -alpha off -depth 8 rgb:- | md5sum | cut -d' ' -f1; }
title_sum=$(picture_sum title_back.png)
terminal_sum=$(picture_sum terminal_back.png)
screen_now() {
  case $(import -silent -window "$window" -depth 8 rgb:- | md5sum | cut -d' ' -f1) in
    "$title_sum") echo title ;;
    "$terminal_sum") echo terminal ;;
    *) echo conquest ;;
  esac
}
next_screen() {
  case $1 in
    title) echo conquest ;;
    conquest) echo terminal ;;
    terminal) echo title ;;
  esac
}
wait_for_screen() {  # screen: shown within a minute, or false
  for _ in $(seq 300); do
    [ "$(screen_now)" = "$1" ] && return 0
    sleep 0.2
  done
  return 1
}

problem=""
wait_for_screen title || problem="the title screen never showed"
screen=title
switches=0
RANDOM=20261214
keys=(Up Down Left Right)
events=0
returns_left=$returns
arrows_left=$arrows
while [ -z "$problem" ] && [ $(( returns_left + arrows_left )) -gt 0 ]; do
  # Spread the Return presses evenly through the arrow presses.
  if [ $(( RANDOM % (returns_left + arrows_left) )) -lt "$returns_left" ]; then
    # Return stays down until the next screen shows, however slow the frames are, and it
    # must still be that screen after the release: one press, exactly one switch.
    screen=$(next_screen "$screen")
    xdotool keydown Return
    if wait_for_screen "$screen"; then
      switches=$((switches + 1))
    else
      problem="after $switches screen switches, Return did not lead to the $screen screen"
    fi
    # The release must be read too before the next press, or the two fall into one frame
    # and the game rightly sees Return held on.
    key_until_read up Return ||
      problem="after $switches screen switches, the game read no frame of Return let go"
    if [ -z "$problem" ] && [ "$(screen_now)" != "$screen" ]; then
      problem="after $switches screen switches, one Return press went past the $screen screen"
    fi
    returns_left=$((returns_left - 1))
  else
    tap "${keys[RANDOM % 4]}"
    arrows_left=$((arrows_left - 1))
  fi
  events=$((events + 2))
done

if [ -n "$problem" ]; then
  import -silent -window "$window" "$build/last-screen.png" || true
  echo "keyboard focus on window $(xdotool getwindowfocus), the game's is $window" >&2
fi
wmctrl -ic "$window"
status=0
wait "$game_pid" || status=$?
game_pid=""

echo "key events sent: $events; screen switches seen: $switches"
# The game's own summary (a helper process that a system library forks reports its own).
game=$(sed -n 's/^==\([0-9]*\)== Command: .*quillmoor_test_game$/\1/p' "$work/memcheck.log")
grep -E "^==$game==.*(ERROR SUMMARY|definitely lost|indirectly lost|possibly lost)" \
  "$work/memcheck.log" | sed 's/^==[0-9]*== *//'
echo "exit status under memcheck: $status (99 means memcheck found errors)"
[ -n "$problem" ] && echo "FAILED: $problem" >&2
if [ "$status" -ne 0 ] || [ -n "$problem" ]; then
  cp "$work/memcheck.log" "$root/build-valgrind/memcheck.log"
  echo "FAILED: memcheck's log and the last screen are in build-valgrind/" >&2
  exit 1
fi
echo "valgrind run: clean"
