#!/usr/bin/env bash
# Smoke test of the Windows zip: builds it, unpacks it, checks the .exe stands alone, runs
# the layer's own Windows checks under Wine (tests/windows/layer_checks.cpp), then plays it
# under Wine (64-bit, fresh prefix) in Xvfb as a person would: the window, the
# title frame, Return to the conquest screen, a second copy refused, Escape to quit; then
# keys already held when the window becomes active, at launch or coming back from another
# window, which must act as held keys. Every key is held until its effect shows. Ends with
# "windows: N passed, N failed", also when a step stops it early.
set -eEuo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/virtual-desktop.sh"
work=""
game_pid=""
decoy_pid=""
watcher_pid=""
# The step that stopped the script, should one fail outside the checks.
stopped_at=""
trap 'stopped_at="line $LINENO: $BASH_COMMAND"' ERR
finished=false
cleanup() {
  local status=$?
  if ! $finished; then
    fail "the smoke test ran to its end" "every step done" "stopped at ${stopped_at:-?}"
    echo "windows: $passed passed, $failed failed"
    status=1
  fi
  # Only what this run started: the Wine processes of its own prefix, its X server.
  if [ -n "$work" ] && [ -d "$work/prefix" ]; then
    WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  fi
  for pid in $game_pid $decoy_pid $watcher_pid; do
    kill "$pid" 2>/dev/null || true
  done
  stop_virtual_desktop
  wait 2>/dev/null || true
  if [ -n "$work" ]; then rm -rf "$work"; fi
  exit "$status"
}
trap cleanup EXIT

passed=0
failed=0
pass() {
  echo "PASS  $1"
  passed=$((passed + 1))
}
fail() {
  echo "FAIL  $1" >&2
  echo "      expected: $2" >&2
  echo "      got:      $3" >&2
  failed=$((failed + 1))
}
finish() {
  finished=true
  echo "windows: $passed passed, $failed failed"
  exit $((failed > 0))
}

source "$root/scripts/packages.sh"
needs WINDOWS_TEST
"$root/scripts/build-windows.sh" >/dev/null
# The layer's own Windows cases, a console program beside the game's build.
cmake --build "$root/build-windows/game" --target quillmoor_windows_checks --parallel 2 >/dev/null

name=quillmoor-windows-x86_64
work=$(mktemp -d)
# Screenshots and logs of the last run stay here for a look after a failure.
evidence="$root/build-windows/smoke"
rm -rf "$evidence"
mkdir -p "$evidence"

# --- The zip: what a player unpacks ---------------------------------------------------
cmake -E chdir "$work" cmake -E tar xf "$root/dist/$name.zip"
app="$work/$name"
expected_listing=$( (echo quillmoor.exe && cd "$root" && ls 01_Images/*.png) | sort)
got_listing=$(cd "$app" && find . -type f | sed 's|^\./||' | sort)
if [ "$got_listing" = "$expected_listing" ]; then
  pass "the zip holds quillmoor.exe and the six images under 01_Images/"
else
  fail "zip contents" "$(echo $expected_listing)" "$(echo $got_listing)"
fi

headers=$(x86_64-w64-mingw32-objdump -p "$app/quillmoor.exe")
subsystem=$(awk '/^Subsystem/ {print $2}' <<<"$headers")
if [ "$subsystem" = "00000002" ]; then
  pass "quillmoor.exe is a GUI program (no console window)"
else
  fail "PE subsystem" "00000002 (Windows GUI)" "$subsystem"
fi
# Every DLL it imports must come with Windows itself: no SDL, libstdc++, libgcc or
# winpthread DLL is shipped beside it.
windows_dlls=(advapi32.dll cfgmgr32.dll comdlg32.dll dinput8.dll dwmapi.dll gdi32.dll hid.dll
  imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll setupapi.dll shell32.dll
  shlwapi.dll user32.dll uxtheme.dll version.dll winmm.dll ws2_32.dll)
imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$headers")
foreign=""
for dll in $imports; do
  printf '%s\n' "${windows_dlls[@]}" | grep -qxF "$dll" || foreign="$foreign $dll"
done
if [ -n "$imports" ] && [ -z "$foreign" ]; then
  pass "quillmoor.exe needs no DLL beyond Windows' own ($(echo $imports))"
else
  fail "imported DLLs" "only Windows system DLLs" "${foreign:-no imports read}"
fi

# --- A desktop: Xvfb with a window manager, and a fresh 64-bit Wine prefix ----------------
start_virtual_desktop "$evidence/desktop"

export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs: the game needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >"$evidence/wineboot.log" 2>&1
wineserver -w

# --- The layer's own cases, before any game runs: the lock's name squatted by an object of
# another kind, and a stop that must leave no raw keyboard registration behind. -----------
checks_done=false
while IFS=$'\t' read -r line expected got; do
  case "$line" in
    "PASS "*) pass "layer: ${line#PASS }" ;;
    "FAIL "*) fail "layer: ${line#FAIL }" "$expected" "$got" ;;
    DONE) checks_done=true ;;
  esac
done < <(timeout 120 wine "$root/build-windows/game/quillmoor_windows_checks.exe" \
  2>"$evidence/layer-checks.log" | tr -d '\r' || true)
if ! $checks_done; then
  fail "the layer's checks ran to their end" "DONE" "stopped early (see $evidence/layer-checks.log)"
fi

# Starts a copy of the game from the unpacked folder, as a double-click would (01_Images is
# found relative to the working directory); its exit status lands in the given file.
start_game() {
  (cd "$app" && { wine quillmoor.exe >>"$evidence/game.log" 2>&1 && echo 0 || echo $?; } >"$1") &
}

# Waits up to $2 seconds for a process to write its exit status to file $1.
wait_for_exit_status() {
  for _ in $(seq $(($2 * 10))); do
    [ -s "$1" ] && cat "$1" && return
    sleep 0.1
  done
  echo "none within $2 s"
}

game_windows() { xdotool search --onlyvisible --name '^Quillmoor$' 2>/dev/null || true; }

# Sets `window` to the game's window. The window may be replaced once while the renderer
# starts: take it once it stays.
wait_for_window() {
  window=""
  local candidate
  for _ in $(seq 60); do
    candidate=$(game_windows | head -n1)
    if [ -n "$candidate" ] && [ "$candidate" = "$window" ]; then
      return
    fi
    window=$candidate
    sleep 1
  done
  window=""
}

focus_game() { timeout 10 xdotool windowfocus --sync "$window"; }

start_game "$work/first.status"
game_pid=$!
wait_for_window
if [ -z "$window" ]; then
  fail "the game's window" "a visible window titled Quillmoor" "none after 60 s"
  finish
fi
pass "a window titled \"Quillmoor\" opens"

geometry=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
if [ "$geometry" = "960x540" ]; then
  pass "its drawing area is 960 x 540"
else
  fail "window size" "960x540" "$geometry"
fi
focus_game || { fail "the game's window takes the focus" "focused within 10 s" "not focused"; finish; }

# --- Frames: what the window shows, against frames composed from the PNGs -----------------
images="$app/01_Images"
# The game draws every image opaque: its stored colours, alpha ignored.
convert "$images/title_back.png" -alpha off "$work/title.png"
cells=()
for row in $(seq 0 8); do
  for column in $(seq 0 7); do
    cell=move_area.png
    if [ "$column" -eq 0 ] || [ "$column" -eq 7 ] ||
      { { [ "$row" -eq 0 ] || [ "$row" -eq 8 ]; } && [ "$column" -ne 3 ] && [ "$column" -ne 4 ]; }; then
      cell=not_move_area.png
    fi
    cells+=("(" "$images/$cell" -alpha off ")" -geometry "+$((180 + 60 * column))+$((60 * row))"
      -compose copy -composite)
  done
done
# The conquest frame with the protagonist at screen position ($1, $2), written to
# $work/conquest-$1-$2.png; prints that path.
conquest_at() {
  local frame="$work/conquest-$1-$2.png"
  if [ ! -f "$frame" ]; then
    convert "$images/conquest_back.png" -alpha off "${cells[@]}" \
      "(" "$images/protagonist_front.png" -alpha off ")" -geometry "+$1+$2" -compose copy \
      -composite "$frame"
  fi
  echo "$frame"
}
conquest=$(conquest_at 360 0)
convert "$images/terminal_back.png" -alpha off "$work/terminal.png"

# Waits until three screenshots in a row match the expected frame exactly, so that a
# screen caught in passing does not count. Prints the last mismatch count on failure.
shows_frame() {
  local expected=$1 label=$2 in_a_row=0 mismatches=""
  for _ in $(seq 150); do
    xwd -id "$window" -silent | convert xwd:- "$evidence/$label.png"
    mismatches=$(compare -metric AE "$evidence/$label.png" "$expected" null: 2>&1 || true)
    if [ "$mismatches" = "0" ]; then
      in_a_row=$((in_a_row + 1))
      [ "$in_a_row" -ge 3 ] && return 0
    else
      in_a_row=0
    fi
    sleep 0.2
  done
  echo "$mismatches of 518400 pixels differ"
  return 1
}

# Every screenshot for $3 seconds shows the expected frame: nothing moves on, not even for a
# moment. Prints the mismatch count of the first that differs.
stays_on() {
  local expected=$1 label=$2 mismatches
  local deadline=$((SECONDS + $3))
  while [ $SECONDS -lt $deadline ]; do
    xwd -id "$window" -silent | convert xwd:- "$evidence/$label.png"
    mismatches=$(compare -metric AE "$evidence/$label.png" "$expected" null: 2>&1 || true)
    if [ "$mismatches" != "0" ]; then
      echo "changed: $mismatches of 518400 pixels differ"
      return 1
    fi
  done
}

# A key pressed as a person presses it: held until the game shows the frame it brings (the
# game reads the keyboard once a frame, so a shorter press could pass unseen), then let go.
# Prints what the window showed instead.
press_until_shown() {
  local key=$1 status=0
  xdotool keydown "$key"
  shows_frame "$2" "$3" || status=$?
  xdotool keyup "$key"
  return $status
}

# Escape held until the game in `window` has ended and written its exit status to file $1;
# prints that status.
press_escape_until_exit() {
  xdotool keydown Escape
  wait_for_exit_status "$1" 30
  xdotool keyup Escape
}

if result=$(shows_frame "$work/title.png" title); then
  pass "the title frame is shown, pixel for pixel"
else
  fail "title frame" "title_back.png" "$result (see $evidence/title.png)"
fi

# A second copy, watched for every window created on the display while it runs: one that
# flashed and closed again counts as much as one still open.
xev -root -event substructure >"$work/created.log" 2>&1 &
watcher_pid=$!
# The watcher has begun once it reports a probe window of our own. A probe made before it
# began is never reported, so another is made every 2 s until one is, for up to 30 s.
probe_pids=()
for look in $(seq 0 299); do
  if [ $((look % 20)) -eq 0 ]; then
    xmessage -geometry 40x20+0+0 "watcher probe" >/dev/null 2>&1 &
    probe_pids+=($!)
  fi
  grep -q CreateNotify "$work/created.log" && break
  sleep 0.1
done
kill "${probe_pids[@]}" 2>/dev/null || true
wait "${probe_pids[@]}" 2>/dev/null || true
if grep -q CreateNotify "$work/created.log"; then
  seen_before=$(wc -l <"$work/created.log")
  start_game "$work/second.status"
  second_status=$(wait_for_exit_status "$work/second.status" 60)
  created=$(tail -n +"$((seen_before + 1))" "$work/created.log" | grep -c CreateNotify || true)
  if [ "$second_status" = "255" ]; then
    pass "a second copy exits with -1 (255) while the first runs"
  else
    fail "second copy's exit status" "255" "$second_status"
  fi
  if [ "$created" -eq 0 ]; then
    pass "the second copy created no window while it ran"
  else
    fail "windows created while the second copy ran" "0" "$created (see $work/created.log)"
    cp "$work/created.log" "$evidence/"
  fi
else
  fail "watching the display for new windows" "xev reports the probe window" "nothing"
fi
kill "$watcher_pid" 2>/dev/null || true
wait "$watcher_pid" 2>/dev/null || true
watcher_pid=""

focus_game || true
if result=$(press_until_shown Return "$conquest" conquest); then
  pass "Return switches to the conquest screen, protagonist at (360, 0)"
else
  fail "conquest frame" "background, 72 cells, protagonist at (360, 0)" \
    "$result (see $evidence/conquest.png)"
fi

first_status=$(press_escape_until_exit "$work/first.status")
if [ "$first_status" = "0" ]; then
  pass "Escape ends the game with exit status 0"
else
  fail "exit status after Escape" "0" "$first_status"
fi

# --- Keys already held when the window becomes active ------------------------------------
# A window of another program, in the corner clear of the game's, to take the focus.
xmessage -geometry 120x40+0+0 "focus decoy" >/dev/null 2>&1 &
decoy_pid=$!
decoy=""
for _ in $(seq 100); do
  decoy=$(xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null | head -n1 || true)
  [ -n "$decoy" ] && break
  sleep 0.1
done

# Whether the game's window was the active one, and what it showed (kept as $1.png): tells a
# game that never had the keyboard from one that ran without seeing the key.
window_state() {
  local active
  [ -n "$window" ] || { echo "no game window"; return; }
  xwd -id "$window" -silent | convert xwd:- "$evidence/$1.png" || true
  active=$(xdotool getactivewindow 2>/dev/null || echo none)
  if [ "$active" = "$window" ]; then
    echo "its window was the active one (see $evidence/$1.png)"
  else
    echo "its window was not the active one, $active was (see $evidence/$1.png)"
  fi
}

# One case: $1 what is checked, $2 the key held, $3 when it goes down (launch: before the
# game starts; title or conquest: once that screen shows), $4 "focus" to move the focus to
# another window and back while it is held, $5 the server's auto-repeat (off: a key the
# game missed stays missed; on: its repeats would be taken for new presses), $6 the frame
# expected while it is held and after it is let go, or "exit" for the game to end with 0,
# $7 the frame a new press of the key must then bring, then any number of KEY=FRAME steps
# that lead from the conquest screen's first frame to where the key goes down (no key twice
# in a row: a press right after its own release could pass for the key held on).
held_key_case() {
  local what=$1 key=$2 from=$3 focus=$4 repeat=$5 expected=$6 next=${7:-}
  local status="$work/held-$key-$from.status" result=""
  shift $(($# < 7 ? $# : 7))
  if [ "$repeat" = on ]; then
    # Repeats from a tenth of a second into a hold, so a second's hold gives many.
    xset r on r rate 100 30
  else
    xset r off
  fi
  if [ "$from" = launch ]; then
    xdotool keydown "$key"
  fi
  start_game "$status"
  game_pid=$!
  if [ "$expected" = exit ]; then
    result=$(wait_for_exit_status "$status" 60)
    xdotool keyup "$key"
    if [ "$result" = "0" ]; then
      pass "$what"
    else
      # Still running, it would hold the single-copy lock against the next case.
      wait_for_window
      fail "$what" "exit status 0" "$result; $(window_state "held-$key-$from")"
      end_game "$status"
    fi
    return 0
  fi
  wait_for_window
  if [ -z "$window" ]; then
    result="no game window after 60 s"
  elif ! focus_game; then
    result="the game's window did not take the focus"
  else
    result=$(held_key_steps "$key" "$from" "$focus" "$expected" "$next" "$@") || true
  fi
  xdotool keyup "$key"
  if [ -z "$result" ]; then pass "$what"; else fail "$what" "$(basename "$expected")" "$result"; fi
  end_game "$status"
}

# Ends the game in `window` (if any) with Escape and waits for its status in file $1.
end_game() {
  if [ -n "$window" ]; then
    focus_game || true
    press_escape_until_exit "$1" >/dev/null
  fi
}

# The steps of a held-key case once the game's window is up; prints what went wrong.
held_key_steps() {
  local key=$1 from=$2 focus=$3 expected=$4 next=$5 result step
  shift 5
  if [ "$from" != launch ]; then
    result=$(shows_frame "$work/title.png" "held-$key-title") || { echo "title: $result"; return; }
    if [ "$from" = conquest ]; then
      result=$(press_until_shown Return "$conquest" "held-$key-conquest") ||
        { echo "conquest: $result"; return; }
      for step in "$@"; do
        result=$(press_until_shown "${step%%=*}" "${step#*=}" "held-$key-step") ||
          { echo "on the way, ${step%%=*}: $result"; return; }
      done
    fi
    xdotool keydown "$key"
  fi
  result=$(shows_frame "$expected" "held-$key-held") || { echo "while held: $result"; return; }
  if [ "$focus" = focus ]; then
    timeout 10 xdotool windowactivate --sync "$decoy" || { echo "the decoy took no focus"; return; }
    timeout 10 xdotool windowactivate --sync "$window" || { echo "no focus back"; return; }
    # Some thirty repeats of the held key reach the game meanwhile.
    result=$(stays_on "$expected" "held-$key-back" 1) || { echo "focus back: $result"; return; }
  fi
  xdotool keyup "$key"
  # A key let go must not act either.
  result=$(stays_on "$expected" "held-$key-let-go" 1) || { echo "let go: $result"; return; }
  # The key's release reached the game: a new press acts.
  result=$(press_until_shown "$key" "$next" "held-$key-again") ||
    { echo "pressed again: $result"; return; }
}

held_key_case "Escape held as the game starts ends it with 0" \
  Escape launch - off exit
# Not here: Return held as the game starts. Under Wine 8 the game's first read of the keys
# saw that Return in only half the runs (6 of 12), with or without SDL's pad drivers, while
# Escape held the same way is seen every time; the X11 end-to-end table has the case.
# Each arrow held through a focus loss walks exactly one tile, the Windows key state's
# virtual key taken back to the arrow's own (E0-extended) scan code, not the keypad's.
held_key_case "Right held through a focus loss walks exactly one tile" \
  Right conquest focus on "$(conquest_at 420 0)" "$(conquest_at 480 0)"
held_key_case "Down held through a focus loss walks exactly one tile" \
  Down conquest focus on "$(conquest_at 360 60)" "$(conquest_at 360 120)"
held_key_case "Left held through a focus loss walks exactly one tile" \
  Left conquest focus on "$(conquest_at 360 60)" "$(conquest_at 300 60)" \
  "Down=$(conquest_at 360 60)" "Right=$(conquest_at 420 60)"
held_key_case "Up held through a focus loss walks exactly one tile" \
  Up conquest focus on "$(conquest_at 420 60)" "$(conquest_at 420 0)" \
  "Down=$(conquest_at 360 60)" "Right=$(conquest_at 420 60)" "Down=$(conquest_at 420 120)"
held_key_case "Return held on conquest through a focus loss stays on conquest" \
  Return title focus on "$conquest" "$work/terminal.png"
held_key_case "keypad Enter held on conquest through a focus loss stays on conquest" \
  KP_Enter title focus on "$conquest" "$work/terminal.png"
finish
