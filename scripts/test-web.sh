#!/usr/bin/env bash
# The browser suite: builds dist/quillmoor-web.zip, unpacks it, serves it from 127.0.0.1 and
# plays it in Debian's headless Chromium (tests/web/run_tests.py), every frame compared with
# frames composed from the six images; then the player cases in WebKit and Firefox
# (tests/web/engines.py). Ends with "web: N passed, N failed" and "engines: N passed, N failed, N skipped";
# fails when a case does. Screenshots of the last run stay in build-web/tests/.
# Usage: scripts/test-web.sh [CASE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
source "$root/scripts/dist.sh"
source "$root/scripts/e2e-suite.sh"
needs WEB_TEST
"$root/scripts/build-web.sh" >/dev/null

# The frame checker shares the desktop end-to-end tests' composing of the expected frames.
build_in_suite_tree quillmoor_web_frame_check
build=$e2e_suite_build

site="$root/build-web/site"
unpack_dist quillmoor-web "$site"
# Debian's Python, which has Selenium.
suite=(--site "$site/quillmoor-web" --frame-check "$build/tests/web/quillmoor_web_frame_check"
  --images "$root/01_Images")
status=0
/usr/bin/python3 "$root/tests/web/run_tests.py" "${suite[@]}" --artifacts "$root/build-web/tests" \
  "$@" || status=1

# The player cases again in WebKit and Firefox (tests/web/engines.py); WebKit's MiniBrowser
# has no headless mode and opens its windows on a private desktop.
source "$root/scripts/virtual-desktop.sh"
trap stop_virtual_desktop EXIT
start_virtual_desktop "$root/build-web/engines-desktop"
/usr/bin/python3 "$root/tests/web/engines.py" "${suite[@]}" \
  --artifacts "$root/build-web/engines-tests" "$@" || status=1
exit $status
