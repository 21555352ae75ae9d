#!/usr/bin/env bash
# The browser suite: builds dist/quillmoor-web.zip, unpacks it, serves it from 127.0.0.1 and
# plays it in Debian's headless Chromium (tests/web/run_tests.py), every frame compared with
# frames composed from the six images. Ends with "web: N passed, N failed"; fails when a case
# does. Screenshots of the last run stay in build-web/tests/.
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
/usr/bin/python3 "$root/tests/web/run_tests.py" --site "$site/quillmoor-web" \
  --frame-check "$build/tests/web/quillmoor_web_frame_check" --images "$root/01_Images" \
  --artifacts "$root/build-web/tests" "$@"
