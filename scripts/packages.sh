# shellcheck shell=bash
# The Debian packages each command needs, and the programs it calls with the package that
# brings each; sourced by the scripts beside it, which start with `needs SET`.
# shellcheck disable=SC2034  # the sets are read through `needs`

# needs SET: installs SET_PACKAGES (scripts/deps.sh: as root; otherwise it names them and
# stops), then checks that every program in SET_PROGRAMS is there, so that a list missing
# one stops the command at once, on one line naming the package, instead of half-way with
# "command not found".
needs() {
  local -n needed_packages="$1_PACKAGES" needed_programs="$1_PROGRAMS"
  local scripts
  scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  # Sets built from sets name a package more than once: each is asked for once.
  local packages programs
  mapfile -t packages < <(printf '%s\n' "${needed_packages[@]}" | sort -u)
  mapfile -t programs < <(printf '%s\n' "${needed_programs[@]}" | sort -u)
  "$scripts/deps.sh" "${packages[@]}"
  "$scripts/check-programs.sh" "${programs[@]}"
}

# libx11-dev: the game reads which keys are held from the X server when its window comes back.
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libsdl2-image-dev libx11-dev)
BUILD_PROGRAMS=(cmake:cmake make:make g++:g++ pkg-config:pkg-config)

# A private desktop to play the game on (scripts/virtual-desktop.sh): Xvfb and openbox, with
# xprop and xmessage (x11-utils) to see when both are ready, and Mesa's GL drivers (only
# recommended by SDL), so the game draws through OpenGL there as on a player's desktop.
DESKTOP_PACKAGES=(xvfb xauth openbox x11-utils libgl1-mesa-dri)
DESKTOP_PROGRAMS=(Xvfb:xvfb openbox:openbox xprop:x11-utils xmessage:x11-utils)
# What the scripts use to drive and look at that desktop from outside: xdotool types and
# finds windows, xwd (x11-apps) takes screenshots, ImageMagick reads and compares them.
SCREEN_TOOLS_PACKAGES=(xdotool x11-apps imagemagick)
SCREEN_TOOLS_PROGRAMS=(xdotool:xdotool xwd:x11-apps convert:imagemagick compare:imagemagick)

# The test build: GoogleTest; XTEST (libxtst-dev), through which the end-to-end suite types
# into the game's window; DAMAGE (libxdamage-dev), from which it counts the frames of a build
# the present shim cannot see into (the Windows .exe).
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}" libgtest-dev libxtst-dev
  libxdamage-dev)
# flock (util-linux) keeps the scripts that share the suite's build tree out of each other's way.
TEST_PROGRAMS=("${BUILD_PROGRAMS[@]}" "${DESKTOP_PROGRAMS[@]}" ctest:cmake flock:util-linux)

PACKAGE_PACKAGES=("${BUILD_PACKAGES[@]}" dpkg-dev file)
PACKAGE_PROGRAMS=("${BUILD_PROGRAMS[@]}" cpack:cmake dpkg-buildflags:dpkg-dev
  dpkg-shlibdeps:dpkg-dev dpkg-deb:dpkg file:file)
# Their test: the packages' own checks (lintian, the menu entry, the icons through
# ImageMagick), and the end-to-end suite played on the installed .deb and the
# tarball.
PACKAGE_TEST_PACKAGES=("${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}" lintian desktop-file-utils
  imagemagick)
PACKAGE_TEST_PROGRAMS=("${PACKAGE_PROGRAMS[@]}" "${TEST_PROGRAMS[@]}" lintian:lintian
  desktop-file-validate:desktop-file-utils identify:imagemagick convert:imagemagick
  compare:imagemagick apt-get:apt dpkg:dpkg)

# Windows: the mingw-w64 cross compiler, and dpkg-dev to unpack Debian's SDL sources.
WINDOWS_BUILD_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev)
WINDOWS_BUILD_PROGRAMS=(cmake:cmake make:make
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix dpkg-source:dpkg-dev)
# Its test: the .exe's imports (binutils), then the end-to-end suite played on it under Wine,
# with the X libraries that Wine only recommends.
WINDOWS_TEST_PACKAGES=("${WINDOWS_BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  binutils-mingw-w64-x86-64 wine wine64 libxcomposite1 libxcursor1 libxfixes3 libxi6
  libxinerama1 libxrandr2 libxrender1 libxxf86vm1)
WINDOWS_TEST_PROGRAMS=("${WINDOWS_BUILD_PROGRAMS[@]}" "${TEST_PROGRAMS[@]}"
  x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64 wine:wine wineboot:wine
  wineserver:wine)

# What the browser build and its benchmark take from npm (scripts/web-npm.sh installs it):
# Node.js runs it, and npm installs it: Debian's npm package, where the nodejs package
# installed brings no npm of its own (scripts/web-npm.sh asks for it then).
WEB_NPM_PACKAGES=(nodejs)
WEB_NPM_PROGRAMS=(node:nodejs npm:npm)
# The browser build: Debian's emscripten (no emsdk, no downloads while building), dpkg-dev to
# unpack Debian's SDL sources, zopfli to compress the page's files and its images, ImageMagick
# to check that the packed images hold the same pixels; python3 serves the page
# (scripts/play-web.sh); Node.js and npm run and install the minifiers (scripts/web-npm.sh).
# The page's icons come from the project's icon maker, built with the
# desktop packages.
WEB_BUILD_PACKAGES=(cmake make emscripten dpkg-dev zopfli imagemagick python3
  "${WEB_NPM_PACKAGES[@]}" "${BUILD_PACKAGES[@]}")
WEB_BUILD_PROGRAMS=(cmake:cmake make:make emcmake:emscripten em++:emscripten
  dpkg-source:dpkg-dev zopfli:zopfli zopflipng:zopfli compare:imagemagick
  "${WEB_NPM_PROGRAMS[@]}" "${BUILD_PROGRAMS[@]}")
# Playing it: qrencode draws the address a phone on the network opens (--lan); ip (iproute2)
# lists the interfaces that address is chosen from.
WEB_PLAY_PACKAGES=("${WEB_BUILD_PACKAGES[@]}" qrencode iproute2)
WEB_PLAY_PROGRAMS=("${WEB_BUILD_PROGRAMS[@]}" qrencode:qrencode ip:iproute2)
# Its tests: Debian's headless Chromium driven through Selenium; the expected frames are
# composed by a small tool built in the test build. The player cases also run in WebKit
# (webkit2gtk-driver, which brings WebKitGTK and its MiniBrowser, on the private desktop;
# ImageMagick cuts the canvas out of its screenshots) and in Firefox (firefox-esr, headless,
# driven over its own Marionette).
WEB_TEST_PACKAGES=("${WEB_PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}" chromium chromium-driver
  python3-selenium python3-brotli webkit2gtk-driver firefox-esr imagemagick)
WEB_TEST_PROGRAMS=("${WEB_PLAY_PROGRAMS[@]}" "${TEST_PROGRAMS[@]}" chromium:chromium
  chromedriver:chromium-driver WebKitWebDriver:webkit2gtk-driver firefox-esr:firefox-esr
  convert:imagemagick)

# The benchmark: the game and a bare SDL2 program on the private desktop, read back from
# outside; then the browser build as the web tests play it.
BENCH_PACKAGES=("${WEB_TEST_PACKAGES[@]}" "${SCREEN_TOOLS_PACKAGES[@]}" libbenchmark-dev)
BENCH_PROGRAMS=("${WEB_TEST_PROGRAMS[@]}" "${SCREEN_TOOLS_PROGRAMS[@]}")

# Static analysis of the game's code and the scripts, and the C++ files' formatting
# (scripts/lint.sh).
LINT_PACKAGES=("${BUILD_PACKAGES[@]}" clang-tidy clang-format cppcheck shellcheck)
LINT_PROGRAMS=("${BUILD_PROGRAMS[@]}" clang-tidy:clang-tidy clang-format:clang-format
  cppcheck:cppcheck shellcheck:shellcheck)

# The game under valgrind's memcheck on the private desktop (scripts/valgrind-run.sh).
VALGRIND_PACKAGES=("${BUILD_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}" "${SCREEN_TOOLS_PACKAGES[@]}"
  valgrind wmctrl)
VALGRIND_PROGRAMS=("${BUILD_PROGRAMS[@]}" "${DESKTOP_PROGRAMS[@]}" "${SCREEN_TOOLS_PROGRAMS[@]}"
  valgrind:valgrind wmctrl:wmctrl import:imagemagick)

# Remaking the six images (tools/imagegen/make_images.sh): SDL_ttf and the DejaVu fonts for
# the lettering, zopflipng to pack the files.
IMAGES_PACKAGES=(g++ cmake make libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
  zopfli)
IMAGES_PROGRAMS=(cmake:cmake make:make g++:g++ zopflipng:zopfli)

# The end-to-end tests again and again while stress-ng keeps every core busy.
LOAD_PACKAGES=("${TEST_PACKAGES[@]}" stress-ng)
LOAD_PROGRAMS=("${TEST_PROGRAMS[@]}" stress-ng:stress-ng)

# A command run in a clean Debian 12 root (scripts/fresh-root-run.sh), with a desktop for a
# game that keeps running.
FRESH_ROOT_PACKAGES=(debootstrap git "${DESKTOP_PACKAGES[@]}" xdotool)
FRESH_ROOT_PROGRAMS=(debootstrap:debootstrap git:git "${DESKTOP_PROGRAMS[@]}" xdotool:xdotool)

# scripts/test.sh: everything its stages install, at once, and Ninja, which it builds with.
ALL_TESTS_PACKAGES=("${TEST_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}" "${PACKAGE_TEST_PACKAGES[@]}"
  "${WINDOWS_TEST_PACKAGES[@]}" "${LINT_PACKAGES[@]}" ninja-build)
ALL_TESTS_PROGRAMS=("${TEST_PROGRAMS[@]}" "${WEB_TEST_PROGRAMS[@]}" "${PACKAGE_TEST_PROGRAMS[@]}"
  "${WINDOWS_TEST_PROGRAMS[@]}" "${LINT_PROGRAMS[@]}" ninja:ninja-build)
