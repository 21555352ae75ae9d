# The Debian packages each command needs, and the programs it calls with the package that
# brings each (checked by scripts/check-programs.sh once the packages are in); sourced by the
# scripts beside it.
# shellcheck disable=SC2034
# libx11-dev: the game reads which keys are held from the X server when its window comes back.
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libsdl2-image-dev libx11-dev)
BUILD_PROGRAMS=(cmake:cmake make:make g++:g++ pkg-config:pkg-config)
# libgl1-mesa-dri: Mesa's GL drivers (only recommended by SDL), so the display-less platform
# tests also draw through OpenGL, not only through SDL's software renderer.
# openbox, libxtst-dev: the end-to-end tests play the game in a real window
# under Xvfb with a window manager, typing through XTEST; libxdamage-dev: they count the frames
# of a build the present shim cannot see into (the Windows .exe) from the window's damage.
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" libgtest-dev xvfb xauth libgl1-mesa-dri openbox libxtst-dev
  libxdamage-dev)
TEST_PROGRAMS=("${BUILD_PROGRAMS[@]}" ctest:cmake Xvfb:xvfb openbox:openbox)
PACKAGE_PACKAGES=("${BUILD_PACKAGES[@]}" dpkg-dev file)
PACKAGE_PROGRAMS=("${BUILD_PROGRAMS[@]}" cpack:cmake dpkg-buildflags:dpkg-dev
  dpkg-shlibdeps:dpkg-dev dpkg-deb:dpkg file:file)
PACKAGE_TEST_PACKAGES=("${PACKAGE_PACKAGES[@]}" lintian desktop-file-utils libglib2.0-bin xvfb
  xauth openbox xdotool x11-apps x11-utils imagemagick)
# Xvfb, openbox, xprop and xmessage: the private desktop (scripts/virtual-desktop.sh).
DESKTOP_PROGRAMS=(Xvfb:xvfb openbox:openbox xprop:x11-utils xmessage:x11-utils)
PACKAGE_TEST_PROGRAMS=("${PACKAGE_PROGRAMS[@]}" "${DESKTOP_PROGRAMS[@]}" lintian:lintian
  desktop-file-validate:desktop-file-utils gio:libglib2.0-bin xdotool:xdotool xwd:x11-apps
  convert:imagemagick compare:imagemagick identify:imagemagick apt-get:apt dpkg:dpkg)
# Windows: the mingw-w64 cross compiler, and dpkg-dev to unpack Debian's SDL sources.
WINDOWS_BUILD_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev)
WINDOWS_BUILD_PROGRAMS=(cmake:cmake make:make
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix dpkg-source:dpkg-dev)
# Its smoke test: Wine under Xvfb with the X libraries and GL that Wine only recommends;
# x11-xserver-utils for xset (the held-key cases set the server's auto-repeat); x11-apps for
# xwd (the screenshots); x11-utils for xev (the windows a second copy makes).
WINDOWS_TEST_PACKAGES=("${WINDOWS_BUILD_PACKAGES[@]}" binutils-mingw-w64-x86-64 wine wine64 xvfb
  xauth openbox xdotool x11-apps x11-utils x11-xserver-utils imagemagick libgl1-mesa-dri
  libxcomposite1 libxcursor1 libxfixes3 libxi6 libxinerama1 libxrandr2 libxrender1 libxxf86vm1)
WINDOWS_TEST_PROGRAMS=("${WINDOWS_BUILD_PROGRAMS[@]}" "${DESKTOP_PROGRAMS[@]}"
  x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64 wine:wine wineboot:wine wineserver:wine
  xdotool:xdotool xwininfo:x11-utils xev:x11-utils xwd:x11-apps xset:x11-xserver-utils
  convert:imagemagick compare:imagemagick)
# The browser build: Debian's emscripten (no emsdk, no downloads while building), dpkg-dev to
# unpack Debian's SDL sources, zopfli to compress the page's files; python3 serves the page
# (scripts/play-web.sh).
WEB_BUILD_PACKAGES=(cmake make emscripten dpkg-dev zopfli python3)
WEB_BUILD_PROGRAMS=(cmake:cmake make:make emcmake:emscripten em++:emscripten
  dpkg-source:dpkg-dev zopfli:zopfli)
# Its tests: Debian's headless Chromium driven through Selenium; the expected frames are
# composed by a small tool built with the desktop packages, in the test build, whose
# configuration asks for GoogleTest and XTEST.
WEB_TEST_PACKAGES=("${WEB_BUILD_PACKAGES[@]}" "${BUILD_PACKAGES[@]}" libgtest-dev libxtst-dev
  chromium chromium-driver python3-selenium)
WEB_TEST_PROGRAMS=("${WEB_BUILD_PROGRAMS[@]}" "${BUILD_PROGRAMS[@]}" chromium:chromium
  chromedriver:chromium-driver)
# The benchmark: the game and a bare SDL2 program on the private desktop, read back through
# xdotool, xwd and ImageMagick; then the browser build as the web tests play it.
BENCH_PACKAGES=("${BUILD_PACKAGES[@]}" libbenchmark-dev xvfb xauth openbox xdotool x11-apps
  x11-utils imagemagick "${WEB_TEST_PACKAGES[@]}")
BENCH_PROGRAMS=("${BUILD_PROGRAMS[@]}" "${DESKTOP_PROGRAMS[@]}" "${WEB_TEST_PROGRAMS[@]}"
  xdotool:xdotool xwd:x11-apps convert:imagemagick)
# Static analysis of the game's code (scripts/lint.sh).
LINT_PACKAGES=("${BUILD_PACKAGES[@]}" clang-tidy cppcheck)
LINT_PROGRAMS=("${BUILD_PROGRAMS[@]}" clang-tidy:clang-tidy cppcheck:cppcheck)
# The game under valgrind's memcheck in a virtual display (scripts/valgrind-run.sh).
VALGRIND_PACKAGES=("${BUILD_PACKAGES[@]}" valgrind xvfb xauth openbox x11-utils xdotool wmctrl
  imagemagick libgl1-mesa-dri)
VALGRIND_PROGRAMS=("${BUILD_PROGRAMS[@]}" "${DESKTOP_PROGRAMS[@]}" valgrind:valgrind
  xdotool:xdotool wmctrl:wmctrl import:imagemagick compare:imagemagick)
