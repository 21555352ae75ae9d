#!/usr/bin/env bash
# The browser suite: builds dist/quillmoor-web.zip, unpacks it, serves it from 127.0.0.1 and
# plays it in Debian's headless Chromium (tests/web/run_tests.py), every frame compared with
# frames composed from the six images; then the player cases in WebKit and Firefox
# (tests/web/engines.py); first, that a changed image reaches the zip (changed_image_test.sh).
# The cases run in groups that share nothing, side by side, as many at once as this machine
# has cores for (nproc; WEB_GROUPS_AT_ONCE says otherwise): each group its own servers, browser
# profiles, X display and folder of screenshots (build-web/tests/GROUP). Prints
# "changed image: N passed, N failed", each group's lines once it ends, then
# "web: N passed, N failed" and "engines: N passed, N failed, N skipped" over all groups;
# fails when a case does.
# Usage: scripts/test-web.sh [CASE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
source "$root/scripts/dist.sh"
source "$root/scripts/e2e-suite.sh"
needs WEB_TEST
"$root/scripts/build-web.sh" >/dev/null

# A second run in this tree waits for the first: both would unpack the site into one folder,
# write their screenshots into one, and start their X servers from one.
exec {suite_lock}>"$root/build-web/.test-web-lock"
if ! flock --nonblock "$suite_lock"; then
  echo "another run of the browser suite in this tree holds build-web/.test-web-lock; waiting for it"
  flock "$suite_lock"
fi

# The frame checker shares the desktop end-to-end tests' composing of the expected frames.
build_in_suite_tree quillmoor_web_frame_check
# shellcheck disable=SC2154  # set by the sourced e2e-suite.sh
build=$e2e_suite_build

site="$root/build-web/site"
unpack_dist quillmoor-web "$site"
# Debian's Python, which has Selenium.
suite=(--site "$site/quillmoor-web" --frame-check "$build/tests/web/quillmoor_web_frame_check"
  --images "$root/01_Images")
# A changed image reaches the download (the build's own dependencies, in a copy of the tree).
changed_image_status=0
"$root/tests/web/changed_image_test.sh" || changed_image_status=1

# The groups, the longest first (they start in this order): NAME, then the suite's program and
# what it is to run. Chromium's by the areas of tests/web/suite.py; the engines' one engine each.
groups=(
  "hosts|run_tests.py --areas host_table"
  "firefox|engines.py --engines firefox"
  "input-tabs|run_tests.py --areas input_cases,tab_cases"
  "page-states-fit|run_tests.py --areas page_state_cases,fit_cases"
  "offline-serving-drawing|run_tests.py --areas offline_cases,host_cases,lost_context_cases"
  "webkit|engines.py --engines webkit"
)
# Every area of the suite is in a group: one left out would not run, and nothing would say so.
mapfile -t areas < <(cd "$root/tests/web" &&
  /usr/bin/python3 -c 'import suite; print("\n".join(suite.AREAS))')
for area in "${areas[@]}"; do
  printf '%s\n' "${groups[@]}" | grep -qE -- "--areas ([a-z_]+,)*$area(,|$)" ||
    { echo "scripts/test-web.sh: the area $area is in no group" >&2; exit 1; }
done
runs="$root/build-web/tests"
rm -rf "$runs"
mkdir -p "$runs"

# run_group NAME PROGRAM ARGUMENT...: the group on an X server of its own (WebKit's
# MiniBrowser has no headless mode; it opens its windows there, without a window manager:
# openbox leaves a second window of the browser behind the first, its page hidden). Its lines
# go to GROUP/log, its exit status to GROUP/status, its seconds to GROUP/seconds. The X server
# is not to keep the suite's lock, should it outlive the run.
run_group() {
  local name=$1 program=$2
  shift 2
  local folder="$runs/$name"
  mkdir -p "$folder"
  : >"$folder/display-number"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$folder/display-number" \
    {suite_lock}>&- 2>"$folder/xvfb.log" &
  local xvfb=$!
  until grep -q '^[0-9][0-9]*$' "$folder/display-number"; do
    if ! kill -0 "$xvfb" 2>/dev/null; then
      echo "Xvfb did not start" >"$folder/log"
      echo 1 >"$folder/status"
      return
    fi
    sleep 0.1  # how often it looks: the wait is for the display's number
  done
  local started=$SECONDS status=0
  DISPLAY=":$(head -n 1 "$folder/display-number")" /usr/bin/python3 \
    "$root/tests/web/$program" "${suite[@]}" --artifacts "$folder/cases" "$@" \
    >"$folder/log" 2>&1 || status=1
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  echo $((SECONDS - started)) >"$folder/seconds"
  echo "$status" >"$folder/status"
}

at_once=${WEB_GROUPS_AT_ONCE:-$(nproc)}
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
for group in "${groups[@]}"; do
  while (($(jobs -rp | wc -l) >= at_once)); do
    wait -n || true
  done
  read -r -a command <<<"${group#*|}"
  run_group "${group%%|*}" "${command[@]}" "$@" &
done
wait

status=$changed_image_status
for group in "${groups[@]}"; do
  name=${group%%|*}
  echo "== $name ($(cat "$runs/$name/seconds" 2>/dev/null || echo "?") s)"
  cat "$runs/$name/log"
  [[ $(cat "$runs/$name/status" 2>/dev/null) == 0 ]] || status=1
done
# The totals over the groups, as one run of each program would print them.
cat "$runs"/*/log | awk '
  $1 == "web:" { passed += $2; failed += $4 }
  $1 == "engines:" { e_passed += $2; e_failed += $4; e_skipped += $6 }
  END {
    printf "web: %d passed, %d failed\n", passed, failed
    printf "engines: %d passed, %d failed, %d skipped\n", e_passed, e_failed, e_skipped
  }'
exit $status
