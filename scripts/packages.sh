# The Debian packages each command needs; sourced by the scripts beside it.
# shellcheck disable=SC2034
# libx11-dev: the game reads which keys are held from the X server when its window comes back.
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libsdl2-image-dev libx11-dev)
# libgl1-mesa-dri: Mesa's GL drivers (only recommended by SDL), so the display-less platform
# tests also draw through OpenGL, not only through SDL's software renderer.
# openbox, libxtst-dev: the end-to-end tests play the game in a real window
# under Xvfb with a window manager, typing through XTEST.
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" libgtest-dev xvfb xauth libgl1-mesa-dri openbox libxtst-dev)
PACKAGE_PACKAGES=("${BUILD_PACKAGES[@]}" dpkg-dev file)
PACKAGE_TEST_PACKAGES=("${PACKAGE_PACKAGES[@]}" lintian desktop-file-utils libglib2.0-bin xvfb
  xauth openbox xdotool x11-apps x11-utils imagemagick)
# Windows: the mingw-w64 cross compiler, and dpkg-dev to unpack Debian's SDL sources.
WINDOWS_BUILD_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev)
# Its smoke test: Wine under Xvfb with the X libraries and GL that Wine only recommends;
# x11-xserver-utils for xset (the held-key cases set the server's auto-repeat).
WINDOWS_TEST_PACKAGES=("${WINDOWS_BUILD_PACKAGES[@]}" wine wine64 xvfb xauth openbox xdotool
  x11-utils x11-xserver-utils imagemagick libgl1-mesa-dri libxcomposite1 libxcursor1 libxfixes3
  libxi6 libxinerama1 libxrandr2 libxrender1 libxxf86vm1)
# The browser build: Debian's emscripten (no emsdk, no downloads while building), dpkg-dev to
# unpack Debian's SDL sources, zopfli to compress the page's files; python3 serves the page
# (scripts/play-web.sh).
WEB_BUILD_PACKAGES=(cmake make emscripten dpkg-dev zopfli python3)
# Its tests: Debian's headless Chromium driven through Selenium; the expected frames are
# composed by a small tool built with the desktop packages.
WEB_TEST_PACKAGES=("${WEB_BUILD_PACKAGES[@]}" "${BUILD_PACKAGES[@]}" chromium chromium-driver
  python3-selenium)
# Static analysis of the game's code (scripts/lint.sh).
LINT_PACKAGES=("${BUILD_PACKAGES[@]}" clang-tidy cppcheck)
# The game under valgrind's memcheck in a virtual display (scripts/valgrind-run.sh).
VALGRIND_PACKAGES=("${BUILD_PACKAGES[@]}" valgrind xvfb xauth openbox x11-utils xdotool wmctrl
  imagemagick libgl1-mesa-dri)
