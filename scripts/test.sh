#!/usr/bin/env bash
# Builds the game and its tests in Debug and runs the whole suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
needs TEST

build="$root/build-debug"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUILLMOOR_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure

# The whole suite again, built with AddressSanitizer (leak check included) and
# UndefinedBehaviorSanitizer: any report fails the test that made it.
asan="$root/build-asan"
cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DQUILLMOOR_BUILD_TESTS=ON -DCMAKE_CXX_FLAGS="\
-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" >/dev/null
cmake --build "$asan" --parallel "$(nproc)"
(source "$root/tests/sanitizers/env.sh" && ctest --test-dir "$asan" --output-on-failure)

# The game in a browser: the WebAssembly build played in headless Chromium.
"$root/scripts/test-web.sh"

"$root/scripts/lint.sh"
