#!/usr/bin/env bash
# Builds the release game and the benchmarks, then measures: one frame of the game's own
# logic (Google Benchmark), and the real game against a bare SDL2 reference on a virtual X
# display with a window manager (frame rate, frame intervals, CPU per frame, start-up, peak
# memory, CPU while minimised); then the browser build in headless Chromium (bench/web/).
# Prints the tables; exits non-zero when a target is missed.
# Usage: scripts/bench.sh [--raised-priority] [--seconds 30] [--minimised-seconds 10]
#                         [--launches 9] [--rounds 3]
#        scripts/bench.sh --web-only   (the browser build alone)
# --raised-priority (root) runs the display, the window manager and both programs at nice -10,
# for a machine busy with other work; both programs get the same treatment.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
priority=()
web_only=false
if [ "${1:-}" = "--web-only" ]; then
  web_only=true
  shift
fi
if [ "${1:-}" = "--raised-priority" ]; then
  priority=(nice -n -10)
  shift
fi
source "$root/scripts/packages.sh"
source "$root/scripts/virtual-desktop.sh"
"$root/scripts/deps.sh" "${BENCH_PACKAGES[@]}"
"$root/scripts/check-programs.sh" "${BENCH_PROGRAMS[@]}"

# The browser build: the zip as a player downloads it, served and played in Chromium.
web_bench() {
  echo
  echo "== The browser build in headless Chromium"
  "$root/scripts/build-web.sh" >/dev/null
  local site="$root/build-web/bench"
  rm -rf "$site"
  mkdir -p "$site"
  cmake -E chdir "$site" cmake -E tar xf "$root/dist/quillmoor-web.zip"
  /usr/bin/python3 "$root/bench/web/web_bench.py" "$site/quillmoor-web"
}
if [ "$web_only" = true ]; then
  web_bench
  exit
fi

build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLMOOR_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel 2 --target quillmoor_test_game quillmoor_reference \
  quillmoor_present_shim quillmoor_frame_bench quillmoor_logic_bench \
  quillmoor_frame_record_bench >/dev/null

echo "== One frame of the game's logic on the scripted platform"
# Repetitions in random order, so a busy spell on the machine spreads over all four.
"$build/bench/quillmoor_logic_bench" --benchmark_min_time=0.2 --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

echo
echo "== Keeping a frame's draws in the real platform layer, against a plain array"
"$build/bench/quillmoor_frame_record_bench" --benchmark_min_time=0.2 \
  --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true

echo
echo "== The game against the bare SDL2 reference (Xvfb, openbox)"
VIRTUAL_DESKTOP_PREFIX=("${priority[@]}")
desktop_logs=$(mktemp -d)
trap 'stop_virtual_desktop; rm -rf "$desktop_logs"' EXIT
start_virtual_desktop "$desktop_logs"

desktop_status=0
"${priority[@]}" "$build/bench/quillmoor_frame_bench" --game "$build/quillmoor_test_game" \
  --reference "$build/bench/quillmoor_reference" \
  --shim "$build/bench/libquillmoor_present_shim.so" --workdir "$root" --screenshots "$build" \
  "$@" || desktop_status=$?
stop_display
web_status=0
web_bench || web_status=$?
exit $((desktop_status != 0 || web_status != 0))
