#!/usr/bin/env bash
# Builds and runs every test there is, as CI does: the Debug and the sanitizer builds' suites
# (unit, platform, robustness, end-to-end in a real window), the browser build in Chromium,
# the Linux packages and the Windows build played as a player gets them, then static
# analysis. A failing stage does not stop the others; each prints its time, and the run ends
# with "test: N passed, N failed" (stages) and fails when one did.
# Usage: scripts/test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
# Every package first, so that nothing below stops half-way to install.
needs ALL_TESTS

logs="$root/build-logs"
mkdir -p "$logs"
# The Windows and browser builds of SDL take minutes, most of it in their configure steps,
# which use one core: they run while the desktop suites build and wait on frames. Their
# scripts keep the result, so the stages below find it built.
"$root/scripts/build-web-sdl.sh" "$root/build-web/sdl" >"$logs/web-sdl.log" 2>&1 &
web_sdl=$!
"$root/scripts/build-windows-sdl.sh" "$root/build-windows/sdl" >"$logs/windows-sdl.log" 2>&1 &
windows_sdl=$!
trap 'kill "$web_sdl" "$windows_sdl" 2>/dev/null || true' EXIT
# Their statuses, taken by this shell before the stage that needs one (the stages run in
# subshells, which cannot wait for them).
web_sdl_status=0
windows_sdl_status=0
# built STATUS LOG: fails with the build's log when it failed.
built() {
  [ "$1" -eq 0 ] || { cat "$2" >&2; return 1; }
}

debug_suite() {
  local build="$root/build-debug"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUILLMOOR_BUILD_TESTS=ON >/dev/null
  cmake --build "$build" --parallel "$(nproc)"
  ctest --test-dir "$build" --output-on-failure
}

# The whole suite again, built with AddressSanitizer (leak check included) and
# UndefinedBehaviorSanitizer: any report fails the test that made it.
sanitizer_suite() {
  local build="$root/build-asan"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUILLMOOR_BUILD_TESTS=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer \
-fno-sanitize-recover=undefined" >/dev/null
  cmake --build "$build" --parallel "$(nproc)"
  (source "$root/tests/sanitizers/env.sh" && ctest --test-dir "$build" --output-on-failure)
}

web_suite() {
  built "$web_sdl_status" "$logs/web-sdl.log"
  "$root/scripts/test-web.sh"
}

windows_suite() {
  built "$windows_sdl_status" "$logs/windows-sdl.log"
  "$root/scripts/test-windows.sh"
}

passed=()
failed=()
skipped=()
stage() {
  local name=$1
  shift
  local started=$SECONDS
  echo "== $name"
  # In a subshell of its own, not in the "if": there "set -e" would be switched off inside
  # the stage, and a failed build would go on to test what was built before.
  "$@" &
  if wait $!; then
    passed+=("$name")
    echo "== $name: passed in $((SECONDS - started)) s"
  else
    failed+=("$name")
    echo "== $name: FAILED in $((SECONDS - started)) s" >&2
  fi
}

stage "Debug suite" debug_suite
stage "sanitizer suite" sanitizer_suite
wait "$web_sdl" || web_sdl_status=$?
stage "browser suite" web_suite
if [ "$(id -u)" -eq 0 ]; then
  stage "package suite" "$root/scripts/test-packages.sh"
else
  skipped+=("package suite (installs the .deb: needs root)")
fi
wait "$windows_sdl" || windows_sdl_status=$?
stage "Windows suite" windows_suite
stage "lint" "$root/scripts/lint.sh"

for name in "${skipped[@]}"; do
  echo "skipped: $name"
done
for name in "${failed[@]}"; do
  echo "failed: $name" >&2
done
echo "test: ${#passed[@]} passed, ${#failed[@]} failed, ${#skipped[@]} skipped"
[ ${#failed[@]} -eq 0 ]
