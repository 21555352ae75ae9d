#!/usr/bin/env bash
# Smoke test of the Windows zip: builds it, unpacks it, checks the .exe stands alone, then
# plays it under Wine (64-bit, fresh prefix) in Xvfb as a person would: the window, the
# title frame, Return to the conquest screen, a second copy refused, Escape to quit; then
# keys already held when the window becomes active, at launch or coming back from another
# window, which must act as held keys.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
source "$root/scripts/virtual-desktop.sh"
"$root/scripts/deps.sh" "${WINDOWS_TEST_PACKAGES[@]}"
"$root/scripts/check-programs.sh" "${WINDOWS_TEST_PROGRAMS[@]}"
"$root/scripts/build-windows.sh" >/dev/null

name=quillmoor-windows-x86_64
work=$(mktemp -d)
# Screenshots and logs of the last run stay here for a look after a failure.
evidence="$root/build-windows/smoke"
rm -rf "$evidence"
mkdir -p "$evidence"

game_pid=""
decoy_pid=""
cleanup() {
  # Only what this run started: the Wine processes of its own prefix, its X server.
  if [ -d "$work/prefix" ]; then
    WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  fi
  for pid in $game_pid $decoy_pid; do
    kill "$pid" 2>/dev/null || true
  done
  stop_virtual_desktop
  wait 2>/dev/null || true
  rm -rf "$work"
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
  echo "windows: $passed passed, $failed failed"
  exit $((failed > 0))
}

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
timeout 10 xdotool windowfocus --sync "$window"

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
# The conquest frame with the protagonist at screen x $1 on the top row, written to $2.
compose_conquest() {
  convert "$images/conquest_back.png" -alpha off "${cells[@]}" \
    "(" "$images/protagonist_front.png" -alpha off ")" -geometry "+$1+0" -compose copy \
    -composite "$2"
}
compose_conquest 360 "$work/conquest.png"
compose_conquest 420 "$work/conquest-one-tile-right.png"
compose_conquest 480 "$work/conquest-two-tiles-right.png"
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

# A key held for a moment, as a person presses it: the game reads the keyboard once a frame.
press() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
}

if result=$(shows_frame "$work/title.png" title); then
  pass "the title frame is shown, pixel for pixel"
else
  fail "title frame" "title_back.png" "$result (see $evidence/title.png)"
fi

start_game "$work/second.status"
second_status=$(wait_for_exit_status "$work/second.status" 60)
if [ "$second_status" = "255" ]; then
  pass "a second copy exits with -1 (255) while the first runs"
else
  fail "second copy's exit status" "255" "$second_status"
fi
window_count=$(game_windows | wc -l)
if [ "$window_count" -eq 1 ]; then
  pass "the second copy opened no window"
else
  fail "game windows after the second copy" "1" "$window_count"
fi

timeout 10 xdotool windowfocus --sync "$window"
press Return
if result=$(shows_frame "$work/conquest.png" conquest); then
  pass "Return switches to the conquest screen, protagonist at (360, 0)"
else
  fail "conquest frame" "background, 72 cells, protagonist at (360, 0)" \
    "$result (see $evidence/conquest.png)"
fi

press Escape
first_status=$(wait_for_exit_status "$work/first.status" 30)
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

# One case: $1 what is checked, $2 the key held, $3 when it goes down (launch: before the
# game starts; title or conquest: once that screen shows), $4 "focus" to move the focus to
# another window and back while it is held, $5 the server's auto-repeat (off: a key the
# game missed stays missed; on: its repeats would be taken for new presses), $6 the frame
# expected while it is held and after it is let go, or "exit" for the game to end with 0,
# $7 the frame a new press of the key must then bring.
held_key_case() {
  local what=$1 key=$2 from=$3 focus=$4 repeat=$5 expected=$6 next=${7:-}
  local status="$work/held-$key-$from.status" result=""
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
      fail "$what" "exit status 0" "$result"
      # Still running, it would hold the single-copy lock against the next case.
      wait_for_window
      end_game "$status"
    fi
    return 0
  fi
  wait_for_window
  if [ -z "$window" ]; then
    result="no game window after 60 s"
  else
    timeout 10 xdotool windowfocus --sync "$window"
    result=$(held_key_steps "$key" "$from" "$focus" "$expected" "$next") || true
  fi
  xdotool keyup "$key"
  if [ -z "$result" ]; then pass "$what"; else fail "$what" "$(basename "$expected")" "$result"; fi
  end_game "$status"
}

# Ends the game in `window` (if any) with Escape and waits for its status in file $1.
end_game() {
  if [ -n "$window" ]; then
    timeout 10 xdotool windowfocus --sync "$window" || true
    press Escape
    wait_for_exit_status "$1" 30 >/dev/null
  fi
}

# The steps of a held-key case once the game's window is up; prints what went wrong.
held_key_steps() {
  local key=$1 from=$2 focus=$3 expected=$4 next=$5 result
  if [ "$from" != launch ]; then
    result=$(shows_frame "$work/title.png" "held-$key-title") || { echo "title: $result"; return; }
    if [ "$from" = conquest ]; then
      press Return
      result=$(shows_frame "$work/conquest.png" "held-$key-conquest") ||
        { echo "conquest: $result"; return; }
    fi
    xdotool keydown "$key"
  fi
  result=$(shows_frame "$expected" "held-$key-held") || { echo "while held: $result"; return; }
  if [ "$focus" = focus ]; then
    timeout 10 xdotool windowactivate --sync "$decoy"
    timeout 10 xdotool windowactivate --sync "$window"
    sleep 1 # some thirty repeats of the held key reach the game
    result=$(shows_frame "$expected" "held-$key-back") || { echo "focus back: $result"; return; }
  fi
  xdotool keyup "$key"
  sleep 0.5 # a key let go must not act either
  result=$(shows_frame "$expected" "held-$key-let-go") || { echo "let go: $result"; return; }
  # The key's release reached the game: a new press acts.
  press "$key"
  result=$(shows_frame "$next" "held-$key-again") || { echo "pressed again: $result"; return; }
}

held_key_case "Escape held as the game starts ends it with 0" \
  Escape launch - off exit
# Not here: Return held as the game starts. Under Wine 8 the game's first read of the keys
# saw that Return in only half the runs (6 of 12), with or without SDL's pad drivers, while
# Escape held the same way is seen every time; the X11 end-to-end table has the case.
held_key_case "Right held through a focus loss walks exactly one tile" \
  Right conquest focus on "$work/conquest-one-tile-right.png" \
  "$work/conquest-two-tiles-right.png"
held_key_case "Return held on conquest through a focus loss stays on conquest" \
  Return title focus on "$work/conquest.png" "$work/terminal.png"
finish
