# shellcheck shell=bash disable=SC2034,SC2154,SC2191
# (The caller sets the arrays and reads kept_answers; "=OFF" is meant literally.)
# Builds static SDL2 and SDL2_image (PNG through its built-in stb decoder, nothing else) from
# Debian's own source packages into a prefix, for a cross build of the game. Sourced by
# build-windows-sdl.sh and build-web-sdl.sh, which say how to configure for their target.
# Kept in the prefix: a second build with the same recipe returns at once.

# SDL's configure asks the compiler some 160 questions (has it strlen? does it take -Wall?),
# each by building a small program: minutes of one core (six for emscripten, one for MinGW),
# for answers that depend on the compiler and its C library alone. Those of each compiler met
# so far are kept in cmake/sdl-checks/NAME.cmake, NAME saying the target and the compiler's
# version, and the configure takes them from there (cmake -C). Another compiler is asked
# afresh; its answers are left in PREFIX/sdl-checks.cmake, to keep under its name.
kept_answers_file() {
  echo "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cmake/sdl-checks/$1.cmake"
}

# take_kept_answers NAME ASK_AGAIN: the kept answers of NAME, if any and unless ASK_AGAIN is
# true, added to sdl_options and to kept_answers (which the caller puts in the recipe).
take_kept_answers() {
  kept_answers=()
  local kept
  kept=$(kept_answers_file "$1")
  if [ -f "$kept" ] && [ "$2" != true ]; then
    sdl_options+=(-C "$kept")
    kept_answers=("$kept")
  else
    echo "SDL's configure asks the compiler its questions afresh ($1): minutes" >&2
  fi
}

# compare_kept_answers NAME PREFIX: fails, showing how, when the answers of the build in
# PREFIX differ from those kept for NAME.
compare_kept_answers() {
  local kept
  kept=$(kept_answers_file "$1")
  if ! diff -u <(grep -v '^#' "$kept") "$2/sdl-checks.cmake"; then
    echo "The answers kept in $kept differ from the compiler's own (above)" >&2
    return 1
  fi
  echo "The answers kept in $kept are the compiler's own"
}

# keep_check_answers CMAKE_CACHE: what SDL's configure found out, written as an initial cache
# that a later configure takes instead of asking each question again.
keep_check_answers() {
  local answer='^(HAVE_[A-Za-z0-9_]+|STDC_HEADERS|LIBC_IS_GLIBC):INTERNAL=(.*)$'
  sed -n -E "s/$answer/set(\1 \"\2\" CACHE INTERNAL \"\")/p" "$1"
}

# build_static_sdl PREFIX RECIPE_FILE...
#   configure:     the configure command (an array), e.g. (cmake -DCMAKE_TOOLCHAIN_FILE=...)
#   sdl_options:   the target's own options for SDL2 (an array)
#   image_options: the target's own options for SDL2_image (an array)
# The recipe is the given files, this one and the fetching of the sources, comments aside:
# change a command or a setting in any of them and SDL is built again.
build_static_sdl() {
  local prefix=$1
  shift
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  # scripts/test.sh starts the build early and the scripts that need SDL build it too, so two
  # may come at once: the second waits for the first, then finds SDL built.
  mkdir -p "$(dirname "$prefix")"
  local lock
  exec {lock}>"$prefix.lock"
  flock "$lock"
  local recipe
  recipe=$(grep -hv '^[[:space:]]*\(#\|$\)' "$@" "${BASH_SOURCE[0]}" \
    "$here/fetch-sdl-sources.sh" | sha256sum | cut -d' ' -f1)
  local stamp="$prefix/.quillmoor-sdl-recipe"
  if [ -f "$stamp" ] && [ "$(head -n1 "$stamp")" = "$recipe" ]; then
    return 0
  fi

  local work
  work=$(mktemp -d)
  # shellcheck disable=SC2064  # the folder is known now and is what must go
  trap "rm -rf '$work'" EXIT
  "$here/fetch-sdl-sources.sh" "$work/src"

  rm -rf "$prefix"
  local common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")

  # The game uses SDL's video, rendering, events, timers, files and game controllers only:
  # the subsystems it never starts stay out of the build and of the program. Controllers
  # come through SDL's joystick drivers (on Windows XInput, DirectInput, raw input,
  # Windows.Gaming.Input and HIDAPI; in the browser its Gamepad API), all on by default with
  # the joystick subsystem; force feedback is not used.
  local unused_subsystems=()
  for subsystem in AUDIO HAPTIC SENSOR POWER LOCALE MISC; do
    unused_subsystems+=(-DSDL_"$subsystem"=OFF)
  done
  echo "Building SDL2 from $(sed -n 1p "$work/src/versions")" >&2
  "${configure[@]}" -S "$work/src/SDL2" -B "$work/build-sdl2" "${common[@]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF "${unused_subsystems[@]}" \
    "${sdl_options[@]}" >"$work/sdl2.log" 2>&1 ||
    { cat "$work/sdl2.log" >&2; return 1; }
  cmake --build "$work/build-sdl2" --parallel 2 >>"$work/sdl2.log" 2>&1 ||
    { tail -n 50 "$work/sdl2.log" >&2; return 1; }
  cmake --install "$work/build-sdl2" >/dev/null
  keep_check_answers "$work/build-sdl2/CMakeCache.txt" >"$prefix/sdl-checks.cmake"

  local formats_off=()
  for format in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do
    formats_off+=(-DSDL2IMAGE_"$format"=OFF)
  done
  echo "Building SDL2_image from $(sed -n 2p "$work/src/versions")" >&2
  "${configure[@]}" -S "$work/src/SDL2_image" -B "$work/build-image" "${common[@]}" \
    -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF "${formats_off[@]}" \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF "${image_options[@]}" \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" >"$work/image.log" 2>&1 ||
    { cat "$work/image.log" >&2; return 1; }
  cmake --build "$work/build-image" --parallel 2 >>"$work/image.log" 2>&1 ||
    { tail -n 50 "$work/image.log" >&2; return 1; }
  cmake --install "$work/build-image" >/dev/null

  { echo "$recipe"; cat "$work/src/versions"; } >"$stamp"
  rm -rf "$work"
}
