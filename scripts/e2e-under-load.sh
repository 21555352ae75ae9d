#!/usr/bin/env bash
# Runs the end-to-end tests (built by scripts/test.sh into build-debug) RUNS times in a row
# while stress-ng keeps every core busy, and says how many runs passed. A manual check that
# the tests synchronise on what the game shows rather than on time; not part of CI.
# Usage: scripts/e2e-under-load.sh [RUNS]   (10 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
needs LOAD

runs=${1:-10}
stress-ng --cpu "$(nproc)" --quiet &
stress_pid=$!
trap 'kill "$stress_pid" 2>/dev/null || true; wait "$stress_pid" 2>/dev/null || true' EXIT

passed=0
for run in $(seq "$runs"); do
  if ctest --test-dir "$root/build-debug" -L e2e --output-on-failure; then
    passed=$((passed + 1))
  fi
  echo "== run $run of $runs done: $passed passed so far"
done
echo "e2e under load: $passed of $runs runs passed"
[ "$passed" -eq "$runs" ]
