#!/usr/bin/env bash
# Static analysis of the game's own code: clang-tidy with the project's .clang-tidy, then
# cppcheck. Any finding fails. Checks that do not fit are switched off, each with its reason,
# in .clang-tidy (and in the SDL layer's own .clang-tidy).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/deps.sh" "${LINT_PACKAGES[@]}"
"$root/scripts/check-programs.sh" "${LINT_PROGRAMS[@]}"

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
echo "lint: no findings"
