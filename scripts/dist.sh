# shellcheck shell=bash disable=SC2154  # $root is the sourcing script's
# The cross builds' shared steps (scripts/build-web.sh, scripts/build-windows.sh) and the
# unpacking of what they pack, for the scripts that serve or play it. Sourced; $root is the
# repository.

# build_game_against_sdl BUILD SDL_PREFIX CONFIGURE...: configures the game in BUILD/game with
# the configure command given (cmake or emcmake cmake, with the target's options) against the
# static SDL in SDL_PREFIX, and builds the game alone: the project's other targets are tools
# and tests of this machine.
build_game_against_sdl() {
  local build=$1 sdl=$2
  shift 2
  "$@" -S "$root" -B "$build/game" -DCMAKE_BUILD_TYPE=Release \
    -DSDL2_DIR="$sdl/lib/cmake/SDL2" -DSDL2_image_DIR="$sdl/lib/cmake/SDL2_image" >/dev/null
  # The compiler's and linker's errors come on the build's standard output.
  cmake --build "$build/game" --target quillmoor --parallel 2 >"$build/game/build.log" 2>&1 ||
    { tail -n 40 "$build/game/build.log" >&2; return 1; }
}

# new_stage BUILD NAME: an empty BUILD/stage/NAME to gather the download's files in; prints it.
new_stage() {
  rm -rf "$1/stage"
  mkdir -p "$1/stage/$2"
  echo "$1/stage/$2"
}

# pack_dist BUILD NAME: packs BUILD/stage/NAME as dist/NAME.zip, one folder NAME inside. The
# zip is put in place whole, so that a script unpacking it meanwhile reads the old one or the
# new one, never half of one.
pack_dist() {
  mkdir -p "$root/dist"
  rm -f "$root/dist/$2.zip.part"
  (cd "$1/stage" && cmake -E tar cf "$root/dist/$2.zip.part" --format=zip "$2")
  mv -f "$root/dist/$2.zip.part" "$root/dist/$2.zip"
  ls -l "$root/dist/$2.zip"
}

# unpack_dist NAME DEST: dist/NAME.zip unpacked afresh into DEST; its folder is DEST/NAME.
unpack_dist() {
  rm -rf "$2"
  mkdir -p "$2"
  cmake -E chdir "$2" cmake -E tar xf "$root/dist/$1.zip"
}
