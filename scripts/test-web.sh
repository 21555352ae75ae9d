#!/usr/bin/env bash
# The browser suite: builds dist/quillmoor-web.zip, unpacks it, serves it from 127.0.0.1 and
# plays it in Debian's headless Chromium (tests/web/run_tests.py), every frame compared with
# frames composed from the six images; then the player cases in WebKit and Firefox
# (tests/web/engines.py); first, that a changed image reaches the zip (changed_image_test.sh).
# Ends with "changed image: N passed, N failed", "web: N passed, N failed" and "engines: N passed, N failed, N skipped";
# fails when a case does. Screenshots of the last run stay in build-web/tests/.
# Usage: scripts/test-web.sh [CASE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
source "$root/scripts/dist.sh"
source "$root/scripts/e2e-suite.sh"
needs WEB_TEST
"$root/scripts/build-web.sh" >/dev/null

# A second run in this tree waits for the first: both would unpack the site into one folder,
# write their screenshots into one, and start the engines' X server from one.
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
status=0
# A changed image reaches the download (the build's own dependencies, in a copy of the tree).
"$root/tests/web/changed_image_test.sh" || status=1
/usr/bin/python3 "$root/tests/web/run_tests.py" "${suite[@]}" --artifacts "$root/build-web/tests" \
  "$@" || status=1

# The player cases again in WebKit and Firefox (tests/web/engines.py). WebKit's MiniBrowser
# has no headless mode: it opens its windows on an X server of its own, without a window
# manager (openbox leaves a second window of the browser behind the first, its page hidden).
# It is not to keep the suite's lock, should it outlive the run.
mkdir -p "$root/build-web/engines-desktop"
displays="$root/build-web/engines-desktop/display-number"
: >"$displays"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displays" {suite_lock}>&- \
  2>"$root/build-web/engines-desktop/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
until grep -q '^[0-9][0-9]*$' "$displays"; do
  kill -0 "$xvfb" || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$displays")"
export DISPLAY
/usr/bin/python3 "$root/tests/web/engines.py" "${suite[@]}" \
  --artifacts "$root/build-web/engines-tests" "$@" || status=1
exit $status
