#!/usr/bin/env bash
# Builds the release game and the benchmarks, then measures: one frame of the game's own
# logic (Google Benchmark), and the real game against a bare SDL2 reference on a virtual X
# display with a window manager (frame rate, frame intervals, CPU per frame, start-up, peak
# memory, CPU while minimised); then the browser build in headless Chromium (bench/web/),
# and Lighthouse's audit of its page (mobile and desktop).
# Prints the tables; exits 3 when a target is missed, 1 when a measurement itself failed.
# Usage: scripts/bench.sh [--quick] [--web-only] [--raised-priority] [FRAME_BENCH_OPTION...]
#   --quick            every part with its shortest settings (a minute or two): it proves the
#                      benchmarks run to their end; the figures are too short to judge, so a
#                      missed target is printed but does not fail
#   --web-only         the browser build alone
#   --raised-priority  (root) the display, the window manager and both programs at nice -10,
#                      for a machine busy with other work; both programs get the same treatment
#   FRAME_BENCH_OPTION: [--seconds 30] [--minimised-seconds 10] [--launches 9] [--rounds 3]
#   (the desktop part measures the still title and conquest screens and, with arrows tapped,
#   glides, and how late each program's frame sleeps wake)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
priority=()
web_only=false
quick=false
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=true ;;
    --web-only) web_only=true ;;
    --raised-priority) priority=(nice -n -10) ;;
    *) break ;;
  esac
  shift
done
source "$root/scripts/packages.sh"
source "$root/scripts/dist.sh"
source "$root/scripts/virtual-desktop.sh"
needs BENCH

google_bench=(--benchmark_min_time=0.2 --benchmark_repetitions=9)
frame_bench=("$@")
web_bench=()
lighthouse_bench=(--runs 3)
if [ "$quick" = true ]; then
  google_bench=(--benchmark_min_time=0.01 --benchmark_repetitions=2)
  frame_bench=(--seconds 2 --minimised-seconds 1 --launches 1 --rounds 1)
  web_bench=(--seconds 1 --hidden-seconds 1 --launches 1 --rounds 1)
  lighthouse_bench=(--runs 1)
fi

# Both measuring programs exit 3 when a target is missed and 1 when they could not measure.
judged() {
  local status=0
  "$@" || status=$?
  if [ "$status" -eq 3 ] && [ "$quick" = true ]; then
    echo "(a target missed: not judged with --quick)"
    return 0
  fi
  return "$status"
}

# The browser build: the zip as a player downloads it, served and played in Chromium.
run_web_bench() {
  echo
  echo "== The browser build in headless Chromium"
  "$root/scripts/build-web.sh" >/dev/null
  local site="$root/build-web/bench"
  unpack_dist quillmoor-web "$site"
  local status=0
  judged /usr/bin/python3 "$root/bench/web/web_bench.py" "$site/quillmoor-web" \
    "${web_bench[@]}" || status=$?
  echo
  echo "== Lighthouse's audit of the browser build (mobile and desktop profiles)"
  "$root/scripts/web-npm.sh"
  local lighthouse_status=0
  judged /usr/bin/python3 "$root/bench/web/lighthouse_bench.py" "$site/quillmoor-web" \
    "$root/tools/web-npm/node_modules/.bin/lighthouse" "${lighthouse_bench[@]}" ||
    lighthouse_status=$?
  # A failed measurement (1) outweighs a missed target (3).
  if [ "$status" -eq 0 ] || [ "$lighthouse_status" -eq 1 ]; then
    status=$lighthouse_status
  fi
  return "$status"
}

summary() {
  echo "bench: desktop $1, browser $2"
}
if [ "$web_only" = true ]; then
  web_status=0
  run_web_bench || web_status=$?
  summary "not run" "exit $web_status"
  exit "$web_status"
fi

build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLMOOR_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel 2 --target quillmoor_test_game quillmoor_reference \
  quillmoor_present_shim quillmoor_frame_bench quillmoor_logic_bench \
  quillmoor_frame_record_bench >/dev/null

echo "== One frame of the game's logic on the scripted platform"
# Repetitions in random order, so a busy spell on the machine spreads over all four.
"$build/bench/quillmoor_logic_bench" "${google_bench[@]}" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

echo
echo "== Keeping a frame's draws in the real platform layer, against a plain array"
"$build/bench/quillmoor_frame_record_bench" "${google_bench[@]}" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

echo
echo "== The game against the bare SDL2 reference (Xvfb, openbox)"
# shellcheck disable=SC2034  # read by start_virtual_desktop
VIRTUAL_DESKTOP_PREFIX=("${priority[@]}")
desktop_logs=$(mktemp -d)
trap 'stop_virtual_desktop; rm -rf "$desktop_logs"' EXIT
start_virtual_desktop "$desktop_logs"

desktop_status=0
judged "${priority[@]}" "$build/bench/quillmoor_frame_bench" --game "$build/quillmoor_test_game" \
  --reference "$build/bench/quillmoor_reference" \
  --shim "$build/bench/libquillmoor_present_shim.so" --workdir "$root" --screenshots "$build" \
  "${frame_bench[@]}" || desktop_status=$?
stop_virtual_desktop
web_status=0
run_web_bench || web_status=$?
summary "exit $desktop_status" "exit $web_status"
if [ "$desktop_status" -ne 0 ]; then exit "$desktop_status"; fi
exit "$web_status"
