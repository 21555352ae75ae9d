#!/usr/bin/env bash
# Checks the player packages the way a player gets them: builds both with scripts/package.sh,
# runs lintian on the .deb, installs it, starts `quillmoor` from another directory under Xvfb,
# waits for the title frame, quits with Escape, removes the package and checks that nothing
# is left; then does the same with the tarball's own launcher, unpacked in a temporary
# directory. Ends with "N passed, N failed".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Said before anything is built: installing and removing the .deb needs root.
if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/test-packages.sh installs and removes the quillmoor package: run it as root" >&2
  exit 1
fi
source "$root/scripts/packages.sh"
source "$root/scripts/virtual-desktop.sh"
needs PACKAGE_TEST
"$root/scripts/package.sh"

version=$(sed -n 's/^project(Quillmoor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb="$root/dist/quillmoor_${version}_amd64.deb"
tarball="$root/dist/quillmoor-${version}-linux-x86_64.tar.gz"
failures_dir="$root/build-package/test-packages"
rm -rf "$failures_dir"

work=$(mktemp -d /tmp/quillmoor-packages.XXXXXX)
passed=0
failed=0
pass() {
  passed=$((passed + 1))
  echo "PASS $1"
}
# fail NAME EXPECTED GOT
fail() {
  failed=$((failed + 1))
  echo "FAIL $1"
  echo "     expected: $2"
  echo "     got:      $3"
}
# expect_equal NAME EXPECTED GOT
expect_equal() {
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1" "$2" "$3"; fi
}

installed_by_us=false
background_pids=()
cleanup() {
  for pid in "${background_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_virtual_desktop
  if $installed_by_us; then dpkg --purge quillmoor >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- A desktop of our own: Xvfb with openbox, which gives new windows the focus. ---------
start_virtual_desktop "$work/desktop"
# The game allows one copy per user, and the packaged game has no setting to move its lock:
# it locks where a player's copy does, so no other copy of the packaged game may run for this
# user meanwhile (the test harnesses' copies lock apart, in directories of their own).
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset SDL_VIDEODRIVER

# The game draws its images opaque, so transparent pixels show their stored colour.
convert "$root/01_Images/title_back.png" -alpha off "$work/title_expected.png"

# Waits until the game's window shows the title background on three screenshots in a row.
# SDL may replace its first window, so the window is looked up again for every screenshot.
# Prints the window id; on failure prints what the last screenshot showed.
wait_for_title_frame() {
  local label=$1 deadline=$((SECONDS + 20)) matches=0 window="" difference="no window"
  while [ $SECONDS -lt $deadline ]; do
    window=$(xdotool search --onlyvisible --name '^Quillmoor$' 2>/dev/null | head -n 1 || true)
    if [ -n "$window" ] && xwd -id "$window" -silent >"$work/shot.xwd" 2>/dev/null; then
      difference=$(compare -metric AE "xwd:$work/shot.xwd" "$work/title_expected.png" null: 2>&1 ||
        true)
      if [ "$difference" = 0 ]; then
        matches=$((matches + 1))
        if [ $matches -ge 3 ]; then
          echo "$window"
          return 0
        fi
      else
        matches=0
      fi
    fi
    sleep 0.2
  done
  mkdir -p "$failures_dir"
  if [ -s "$work/shot.xwd" ]; then convert "xwd:$work/shot.xwd" "$failures_dir/$label.png"; fi
  echo "$difference pixels differ (last screenshot: $failures_dir/$label.png)"
  return 1
}

# quits_with_escape PID WINDOW: holds Escape down on the game's window until the process
# has ended, as a player keeps a key down until the game reacts. SDL on X11 counts a gained
# focus only at the next event it handles, and the game sleeps while it is not focused: the
# pointer moving over the window, as a player's hand does, is that event; once focused, the
# game reads Escape as held. A game still running after 10 s is killed, and the answer is
# false.
quits_with_escape() {
  local pid=$1 window=$2 step
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool keydown Escape
  for step in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      xdotool keyup Escape
      return 0
    fi
    xdotool mousemove --window "$window" $((10 + step % 2 * 10)) 10 2>/dev/null || true
    sleep 0.1
  done
  xdotool keyup Escape
  kill -9 "$pid" 2>/dev/null || true
  return 1
}

# play LABEL COMMAND...: starts the command in an empty directory of its own, checks the
# title frame, quits with Escape and checks the exit code and that no file was written.
play() {
  local label=$1
  shift
  local cwd="$work/cwd-$label" window pid status=0
  mkdir -p "$cwd"
  (cd "$cwd" && exec "$@") >"$work/$label.log" 2>&1 &
  pid=$!
  background_pids+=("$pid")
  if window=$(wait_for_title_frame "$label"); then
    pass "$label: window titled Quillmoor shows the title background"
    if ! quits_with_escape "$pid" "$window"; then
      fail "$label: Escape ends the game" "exit within 10 s" "still running"
    fi
  else
    fail "$label: window titled Quillmoor shows the title background" "0 pixels differ" "$window"
    kill -9 "$pid" 2>/dev/null || true
  fi
  wait "$pid" || status=$?
  expect_equal "$label: exit code" 0 "$status"
  if [ "$status" != 0 ]; then sed 's/^/     game: /' "$work/$label.log"; fi
  expect_equal "$label: no file written in the working directory" "" "$(ls -A "$cwd")"
}

# play_from_menu ENTRY: starts the game the way a desktop's menu does, through GLib's
# launcher, which honours Exec= and Path=; checks the title frame and that Escape ends it.
# The game is then no child of ours, so its exit code cannot be seen here.
play_from_menu() {
  local window pid=""
  gio launch "$1" >"$work/menu.log" 2>&1 || cat "$work/menu.log"
  if window=$(wait_for_title_frame menu); then
    pass "menu: window titled Quillmoor shows the title background"
    pid=$(xdotool getwindowpid "$window")
    if quits_with_escape "$pid" "$window"; then
      pass "menu: Escape ends the game"
    else
      fail "menu: Escape ends the game" "exit within 10 s" "still running"
    fi
  else
    fail "menu: window titled Quillmoor shows the title background" "0 pixels differ" "$window"
    for window in $(xdotool search --name '^Quillmoor$' 2>/dev/null || true); do
      pid=$(xdotool getwindowpid "$window" 2>/dev/null || true)
      if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    done
  fi
}

# --- The .deb ---------------------------------------------------------------------------
echo "== lintian $(basename "$deb")"
if lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1; then
  pass "lintian reports no error"
else
  fail "lintian reports no error" "no E: lines" \
    "$(grep '^E:' "$work/lintian.txt" || cat "$work/lintian.txt")"
fi
grep -v 'running with root privileges' "$work/lintian.txt" || true

depends=$(dpkg-deb --field "$deb" Depends)
for library in libsdl2-2.0-0 libsdl2-image-2.0-0 libx11-6; do
  if [[ "$depends" =~ (^|, )"$library"( |,|$) ]]; then
    pass "the .deb depends on $library"
  else
    fail "the .deb depends on $library" "$library in Depends" "$depends"
  fi
done

echo "== install $(basename "$deb")"
if dpkg-query -W quillmoor >/dev/null 2>&1; then
  echo "quillmoor is installed from an earlier run; removing it first"
  dpkg --purge quillmoor >/dev/null
fi
installed_by_us=true
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
expect_equal "the .deb installs" "install ok installed" \
  "$(dpkg-query -W -f='${Status}' quillmoor 2>&1)"
dpkg -L quillmoor >"$work/installed-paths"

entry=/usr/share/applications/quillmoor.desktop
expect_equal "desktop-file-validate accepts the menu entry" "" \
  "$(desktop-file-validate "$entry" 2>&1 | grep -v '^.*: hint:' || true)"
entry_value() { sed -n "s/^$1=//p" "$entry"; }
expect_equal "menu entry Path= is the data directory" /usr/share/quillmoor "$(entry_value Path)"
expect_equal "menu entry Exec= is the games launcher" /usr/games/quillmoor "$(entry_value Exec)"
expect_equal "menu entry Categories=" "Game;" "$(entry_value Categories)"
# Each icon is the sprite enlarged by a whole number, centred on a transparent square.
sprite="$root/01_Images/protagonist_front.png"
sprite_side=$(identify -format '%w' "$sprite")
for size in 64 128 256; do
  icon="/usr/share/icons/hicolor/${size}x${size}/apps/$(entry_value Icon).png"
  expect_equal "icon ${size}x${size} installed at its size" "${size}x${size}" \
    "$(identify -format '%wx%h' "$icon" 2>&1)"
  factor=$((size / sprite_side))
  enlarged=$((factor * sprite_side))
  convert "$sprite" -sample "${enlarged}x${enlarged}" -background none -gravity center \
    -extent "${size}x${size}" "PNG32:$work/icon-expected.png"
  expect_equal "icon ${size}x${size} is the sprite enlarged $factor times and centred" \
    "0 pixels differ" \
    "$(compare -metric AE "$icon" "$work/icon-expected.png" null: 2>&1 || true) pixels differ"
done
# Debian puts /usr/games on a player's PATH; root's PATH lacks it.
play deb env PATH="/usr/games:$PATH" quillmoor
play_from_menu "$entry"

echo "== remove quillmoor"
dpkg --purge quillmoor >/dev/null
installed_by_us=false
expect_equal "dpkg -L lists nothing after removal" "" "$(dpkg -L quillmoor 2>/dev/null || true)"
left=$(while read -r path; do
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == */quillmoor ]]; }; then echo "$path"; fi
done <"$work/installed-paths")
expect_equal "no file or quillmoor directory left under /usr" "" "$left"

# --- The tarball --------------------------------------------------------------------------
echo "== unpack $(basename "$tarball")"
mkdir "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked"
tree="$work/unpacked/quillmoor-${version}-linux-x86_64"
expect_equal "the tarball carries no menu entry" "" "$(find "$tree" -name '*.desktop')"
snapshot() { (cd "$tree" && find . -exec stat -c '%n %s %Y' {} + | sort); }
snapshot >"$work/tree-before"
play tarball "$tree/bin/quillmoor"
mkdir "$work/path-bin"
ln -s "$tree/bin/quillmoor" "$work/path-bin/quillmoor"
play tarball-symlink env PATH="$work/path-bin:$PATH" quillmoor
expect_equal "the unpacked tree is unchanged after playing" "" \
  "$(snapshot | diff "$work/tree-before" - || true)"
rm -rf "$work/unpacked"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
