# The end-to-end suite (tests/e2e) for the scripts that play a build a player gets: it is
# built once into build-debug, then run with the game started as each build starts it (see
# tests/e2e/game_launch.h). Sourced.
# shellcheck shell=bash
#
#   build_e2e_suite
#       Configures build-debug with the tests and builds the suite's two programs (and the
#       game they default to). Needs the packages of TEST_PACKAGES.
#   build_in_suite_tree TARGET...
#       The same for other targets of the tests' build tree.
#   in_suite_build COMMAND...
#       Runs COMMAND (a program or a function) holding the lock of the suite's build tree.
#   run_e2e_suite LABEL [CTEST_OPTION...]
#       Runs the suite's cases through ctest, one at a time: those named "e2e.", which start
#       the game as the environment says (the platform's own e2e-labelled cases do not), with
#       whatever QUILLMOOR_E2E_* the caller exported; prints each case's outcome, a failed
#       case's output and ctest's closing lines (which name the skipped cases), each line
#       after "LABEL: ". Fails when a case failed.
#   run_e2e_suite_with_own_lock_places LABEL [CTEST_OPTION...]
#       The same for a build that locks where a player's copy does (a package; the test game
#       and the .exe under Wine lock apart already): the cases run with the game's own lock
#       places set apart for them, so that a copy the player has open changes nothing; where
#       they cannot be, it fails at once naming the copy that holds the lock.
#   e2e_lock_places_apart
#       The program that does so (tests/test_game/with_own_lock_places_main.cpp): runs the
#       command it is given that way. "$e2e_lock_places_apart" true checks, before a long
#       run, that the suite's copies can run.

e2e_suite_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
e2e_suite_build="$e2e_suite_source/build-debug"
e2e_lock_places_apart="$e2e_suite_build/tests/test_game/quillmoor_with_own_lock_places"

# in_suite_build COMMAND...: runs COMMAND holding build-debug's lock. scripts/test.sh runs the
# scripts that build in it or play its suite side by side; two cmakes in one tree, or two
# ctests writing one tree's logs, would trip over each other.
in_suite_build() {
  mkdir -p "$e2e_suite_build"
  { flock 9 && "$@"; } 9>"$e2e_suite_build/.quillmoor-lock"
}

build_in_suite_tree() {
  in_suite_build cmake -S "$e2e_suite_source" -B "$e2e_suite_build" -DCMAKE_BUILD_TYPE=Debug \
    -DQUILLMOOR_BUILD_TESTS=ON >/dev/null
  in_suite_build cmake --build "$e2e_suite_build" --target "$@" --parallel 2 >/dev/null
}

build_e2e_suite() {
  # Both suites, or ctest stands a failing "NOT_BUILT" case in for the one left unbuilt.
  build_in_suite_tree quillmoor_e2e_tests quillmoor_window_fault_tests \
    quillmoor_with_own_lock_places
}

# e2e_cases LABEL RUNNER [CTEST_OPTION...]: the suite's cases through ctest, which RUNNER (a
# program that runs the command it is given) starts.
e2e_cases() {
  local label=$1 runner=$2
  shift 2
  in_suite_build "$runner" ctest --test-dir "$e2e_suite_build" -L e2e -R '^e2e\.' \
    --output-on-failure "$@" 2>&1 | grep --line-buffered -v '^ *Start ' | sed -u "s|^|$label: |"
}

run_e2e_suite() {
  e2e_cases "$1" env "${@:2}"
}

run_e2e_suite_with_own_lock_places() {
  e2e_cases "$1" "$e2e_lock_places_apart" "${@:2}"
}
