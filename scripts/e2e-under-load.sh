#!/usr/bin/env bash
# Runs a suite RUNS times in a row while stress-ng keeps every core busy, and says how many
# runs passed: a manual check that the suites synchronise on what the game shows rather than
# on time; not part of CI. The suite is the end-to-end tests of the Debug build (built by
# scripts/test.sh into build-debug) unless a command is given, such as
# scripts/test-windows.sh or scripts/test-web.sh.
# Usage: scripts/e2e-under-load.sh [RUNS [COMMAND...]]   (10 runs by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
needs LOAD

runs=${1:-10}
shift || true
suite=("$@")
[ ${#suite[@]} -gt 0 ] || suite=(ctest --test-dir "$root/build-debug" -L e2e --output-on-failure)
stress-ng --cpu "$(nproc)" --quiet &
stress_pid=$!
trap 'kill "$stress_pid" 2>/dev/null || true; wait "$stress_pid" 2>/dev/null || true' EXIT

passed=0
for run in $(seq "$runs"); do
  started=$SECONDS
  if "${suite[@]}"; then
    passed=$((passed + 1))
  fi
  echo "== run $run of $runs done in $((SECONDS - started)) s: $passed passed so far"
done
echo "under load: $passed of $runs runs of ${suite[*]} passed"
[ "$passed" -eq "$runs" ]
