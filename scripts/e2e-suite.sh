# The end-to-end suite (tests/e2e) for the scripts that play a build a player gets: it is
# built once into build-debug, then run with the game started as each build starts it (see
# tests/e2e/game_launch.h). Sourced.
# shellcheck shell=bash
#
#   build_e2e_suite
#       Configures build-debug with the tests and builds the suite's two programs (and the
#       game they default to). Needs the packages of TEST_PACKAGES.
#   run_e2e_suite LABEL [CTEST_OPTION...]
#       Runs the suite's cases through ctest, one at a time: those named "e2e.", which start
#       the game as the environment says (the platform's own e2e-labelled cases do not), with
#       whatever QUILLMOOR_E2E_* the caller exported; prints each case's outcome, a failed case's output and ctest's
#       closing lines (which name the skipped cases), each line after "LABEL: ". Fails when
#       a case failed.

e2e_suite_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
e2e_suite_build="$e2e_suite_source/build-debug"

build_e2e_suite() {
  cmake -S "$e2e_suite_source" -B "$e2e_suite_build" -DCMAKE_BUILD_TYPE=Debug -DQUILLMOOR_BUILD_TESTS=ON \
    >/dev/null
  # Both, or ctest stands a failing "NOT_BUILT" case in for the one left unbuilt.
  cmake --build "$e2e_suite_build" --target quillmoor_e2e_tests quillmoor_window_fault_tests \
    --parallel 2 >/dev/null
}

run_e2e_suite() {
  local label=$1
  shift
  ctest --test-dir "$e2e_suite_build" -L e2e -R '^e2e\.' --output-on-failure "$@" 2>&1 |
    grep --line-buffered -v '^ *Start ' | sed -u "s|^|$label: |"
}
