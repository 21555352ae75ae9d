#!/usr/bin/env bash
# Builds and runs every test there is, as CI does: the Debug and the sanitizer builds' suites
# (unit, platform, robustness, end-to-end in a real window), the browser build in Chromium,
# the Linux packages and the Windows build played as a player gets them, then static
# analysis. A failing stage does not stop the others; each prints its time, and the run ends
# with "test: N passed, N failed" (stages) and fails when one did. After the Debug suite the
# work runs in two lines side by side (see below), so the times of the stages overlap.
# Usage: scripts/test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
# Every package first, so that nothing below stops half-way to install.
needs ALL_TESTS
# Ninja starts each of the thousands of compiles below with less work than make does. The
# scripts this one runs inherit it; a build tree made before keeps the generator it has.
export CMAKE_GENERATOR=Ninja

logs="$root/build-logs"
mkdir -p "$logs"
# The Windows and browser builds of SDL take minutes: they run while the Debug suite builds
# and waits on frames. Their scripts keep the result, so the stages below find it built.
"$root/scripts/build-web-sdl.sh" "$root/build-web/sdl" >"$logs/web-sdl.log" 2>&1 &
web_sdl=$!
"$root/scripts/build-windows-sdl.sh" "$root/build-windows/sdl" >"$logs/windows-sdl.log" 2>&1 &
windows_sdl=$!
aside_pid=""  # the stages run beside the others (stage_aside)
trap 'kill "$web_sdl" "$windows_sdl" $aside_pid 2>/dev/null || true' EXIT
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
  # Two at a time on two cores: the end-to-end cases mostly wait on the game's frames, each
  # on a display of its own, while the long robustness cases compute.
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
}

# The whole suite again, built with AddressSanitizer (leak check included) and
# UndefinedBehaviorSanitizer: any report fails the test that made it.
sanitizer_suite() {
  local build="$root/build-asan"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUILLMOOR_BUILD_TESTS=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer \
-fno-sanitize-recover=undefined" >/dev/null
  cmake --build "$build" --parallel "$(nproc)"
  (source "$root/tests/sanitizers/env.sh" &&
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)")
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
# ended NAME STARTED STATUS: counts the stage and prints its time.
ended() {
  if [ "$3" -eq 0 ]; then
    passed+=("$1")
    echo "== $1: passed in $((SECONDS - $2)) s"
  else
    failed+=("$1")
    echo "== $1: FAILED in $((SECONDS - $2)) s" >&2
  fi
}
stage() {
  local name=$1 started=$SECONDS status=0
  shift
  echo "== $name"
  # In a subshell of its own, not in the "if": there "set -e" would be switched off inside
  # the stage, and a failed build would go on to test what was built before.
  "$@" &
  wait $! || status=$?
  ended "$name" "$started" "$status"
}
# stage_aside COMMAND...: starts stages beside the ones that follow, their output kept in
# build-logs/ until stage_joined prints it whole, so that the two never interleave, and
# counts them from their closing lines.
stage_aside() {
  "$@" >"$logs/aside.log" 2>&1 &
  aside_pid=$!
}
stage_joined() {
  local status=0 line name counted=false
  wait "$aside_pid" || status=$?
  echo "== (run beside the stages above)"
  cat "$logs/aside.log"
  while IFS= read -r line; do
    name=${line#== }
    case "$line" in
      "== "*": passed in "*) passed+=("${name%: passed in *}") ;;
      "== "*": FAILED in "*) failed+=("${name%: FAILED in *}") ;;
      *) continue ;;
    esac
    counted=true
  done <"$logs/aside.log"
  if [ "$status" -ne 0 ] && ! $counted; then
    failed+=("the stages run beside the others (no stage ended)")
  fi
}

# The sanitizer suite, then the packages' suite (both keep the cores busy). Then static
# analysis.
sanitizer_packages_lint() {
  passed=()
  failed=()
  stage "sanitizer suite" sanitizer_suite
  if [ "$(id -u)" -eq 0 ]; then
    stage "package suite" "$root/scripts/test-packages.sh"
  fi
  stage "lint" "$root/scripts/lint.sh"
  [ ${#failed[@]} -eq 0 ]
}

stage "Debug suite" debug_suite
# From here two lines of stages run side by side. The sanitizer suite and the package build
# keep the cores busy; the Windows and browser suites mostly wait on the game's frames, on
# desktops of their own, and take what that leaves.
echo "== sanitizer suite, package suite, lint: beside the stages below; their output follows"
stage_aside sanitizer_packages_lint
# The Windows suite goes first: it plays the suite in build-debug, which the package suite
# does too, one after the other (in_suite_build), and the package suite comes late.
wait "$windows_sdl" || windows_sdl_status=$?
stage "Windows suite" windows_suite
wait "$web_sdl" || web_sdl_status=$?
stage "browser suite" web_suite
stage_joined
if [ "$(id -u)" -ne 0 ]; then
  skipped+=("package suite (installs the .deb: needs root)")
fi

for name in "${skipped[@]}"; do
  echo "skipped: $name"
done
for name in "${failed[@]}"; do
  echo "failed: $name" >&2
done
echo "test: ${#passed[@]} passed, ${#failed[@]} failed, ${#skipped[@]} skipped"
[ ${#failed[@]} -eq 0 ]
