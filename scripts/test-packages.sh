#!/usr/bin/env bash
# Checks the player packages the way a player gets them: builds both with scripts/package.sh,
# checks what only a package can show (lintian, the .deb's dependencies, its menu entry and
# icons, that its removal leaves nothing; that the tarball carries no menu entry and stays
# unchanged when played), and plays each with the end-to-end suite: the installed .deb
# started as its menu entry starts it, the tarball through its own launcher, every case that
# can apply. A launcher found on PATH (the .deb's in /usr/games, a symlink to the tarball's)
# plays one case from an empty directory, which must stay empty. Ends with
# "packages: N passed, N failed".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Said before anything is built: installing and removing the .deb needs root.
if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/test-packages.sh installs and removes the quillmoor package: run it as root" >&2
  exit 1
fi
# The .deb is installed machine-wide, so one run at a time on the machine, from any clone:
# a second run waits here. The lock lives in /run, where only root may make files.
package_lock=/run/quillmoor-package-suite.lock
exec 8>"$package_lock"
if ! flock --nonblock 8; then
  echo "another run of the package suite holds $package_lock; waiting for it"
  flock 8
fi
# A quillmoor package this suite did not install is a player's: it is left alone. The mark
# says the suite installed the one there (a run that was killed before it could remove it).
ours_mark=/var/lib/quillmoor-package-suite/installed
if dpkg-query -W quillmoor >/dev/null 2>&1 && [ ! -e "$ours_mark" ]; then
  echo "scripts/test-packages.sh installs and removes the quillmoor package, and a quillmoor" >&2
  echo "package it did not install is on this machine: remove it first (dpkg --purge" >&2
  echo "quillmoor) or run the suite on another machine" >&2
  exit 1
fi
source "$root/scripts/packages.sh"
source "$root/scripts/e2e-suite.sh"
needs PACKAGE_TEST
build_e2e_suite
# The packaged game locks where a player's copy does: the suite's copies run with those places
# set apart for them. Where they cannot be and a copy holds the lock, this stops now, naming it.
"$e2e_lock_places_apart" true
"$root/scripts/package.sh"

version=$(sed -n 's/^project(Quillmoor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb="$root/dist/quillmoor_${version}_amd64.deb"
tarball="$root/dist/quillmoor-${version}-linux-x86_64.tar.gz"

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
cleanup() {
  if $installed_by_us; then dpkg --purge quillmoor >/dev/null 2>&1 && rm -f "$ours_mark"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A launcher changes to the game's data directory itself, so the suite's cases that start the
# game where its images are missing cannot apply.
export QUILLMOOR_E2E_LIMITS=own-directory

# suite_passes LABEL COMMAND DIRECTORY [CTEST_OPTION...]: the suite's run counts as one check.
suite_passes() {
  if QUILLMOOR_E2E_COMMAND=$2 QUILLMOOR_E2E_DIRECTORY=$3 \
    run_e2e_suite_with_own_lock_places "$1" "${@:4}"; then
    pass "$1: the end-to-end suite passes"
  else
    fail "$1: the end-to-end suite passes" "every case passed or skipped" "a case failed"
  fi
}

# play_suite LABEL COMMAND...: the whole suite, the game started by the command (its words
# joined by spaces) in an empty directory of its own, which must stay empty.
# play_one_case LABEL COMMAND...: the same with the case that goes round the three screens.
play_suite() {
  local label=$1
  shift
  mkdir -p "$work/cwd-$label"
  suite_passes "$label" "$*" "$work/cwd-$label" ${play_filter:+--tests-regex "$play_filter"}
  expect_equal "$label: no file written in the working directory" "" "$(ls -A "$work/cwd-$label")"
}
play_one_case() {
  play_filter=ReturnCyclesTitleConquestTerminal play_suite "$@"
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
  echo "quillmoor is installed from an earlier run of this suite; removing it first"
  dpkg --purge quillmoor >/dev/null
fi
mkdir -p "$(dirname "$ours_mark")"
touch "$ours_mark"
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
# As the menu starts it: the entry's Exec= in its Path=.
suite_passes deb-menu "$(entry_value Exec)" "$(entry_value Path)"
# Debian puts /usr/games on a player's PATH; root's PATH lacks it.
play_one_case deb-path /usr/bin/env "PATH=/usr/games:$PATH" quillmoor

echo "== remove quillmoor"
dpkg --purge quillmoor >/dev/null
rm -f "$ours_mark"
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
play_suite tarball "$tree/bin/quillmoor"
mkdir "$work/path-bin"
ln -s "$tree/bin/quillmoor" "$work/path-bin/quillmoor"
play_one_case tarball-symlink /usr/bin/env "PATH=$work/path-bin:$PATH" quillmoor
expect_equal "the unpacked tree is unchanged after playing" "" \
  "$(snapshot | diff "$work/tree-before" - || true)"
rm -rf "$work/unpacked"

echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
