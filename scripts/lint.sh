#!/usr/bin/env bash
# Static analysis of the game's own code: clang-tidy with the project's .clang-tidy, then
# cppcheck; every C++ file of the project formatted as its .clang-format says; then
# the shell scripts through shellcheck. Any finding fails. Checks that do not fit
# are switched off, each with its reason, in .clang-tidy (and in the SDL layer's own
# .clang-tidy), and a script's exception stands on its own line with its reason.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
needs LINT

sources="$root/00_codes/01_sourcefiles"
build="$root/build-lint"
# clang-tidy needs the compile commands of this machine's build: the SDL include paths and
# the flags the game is really built with.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  >/dev/null

# Only what this platform compiles; the Windows and browser files are checked by their builds.
mapfile -t files < <(find "$sources" -name '*.cpp' ! -path '*/host/windows/*' ! -path '*/host/browser/*' \
  ! -name 'main_browser.cpp' | sort)

echo "clang-tidy: ${#files[@]} files"
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2)

echo "cppcheck: $sources"
# The browser files are half JavaScript (emscripten's EM_JS), which cppcheck reads as broken
# C++; their build compiles them with the project's warnings.
skipped=()
while IFS= read -r file; do
  skipped+=(-i "$file")
done < <(find "$sources/platform/host/browser" -name '*.cpp')
cppcheck --enable=warning,style,performance,portability --std=c++17 --language=c++ \
  --inline-suppr --suppress=missingIncludeSystem --error-exitcode=1 --quiet \
  -I "$sources" "${skipped[@]}" "$sources"

# Every C++ file of the project (the game, its tests, benchmarks and tools) formatted as
# .clang-format says: a file that differs fails, with the lines clang-format would change.
# (tools/web-npm/node_modules holds the npm packages the browser build installs: not ours.)
mapfile -t cpp_files < <(cd "$root" &&
  find 00_codes tests bench tools packaging -path tools/web-npm/node_modules -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
echo "clang-format: ${#cpp_files[@]} files"
(cd "$root" && clang-format --dry-run -Werror "${cpp_files[@]}")

# Every script at shellcheck's strictest level but style (notes included), each followed
# into the files it sources.
mapfile -t scripts < <(cd "$root" &&
  find scripts tools tests .ci -path tools/web-npm/node_modules -prune -o \
    -type f \( -name '*.sh' -o -path .ci/run \) -print | sort)
echo "shellcheck: ${#scripts[@]} scripts"
(cd "$root" && shellcheck -x --severity=info "${scripts[@]}")
echo "lint: no findings"
