# The Debian packages each command needs; sourced by the scripts beside it.
# shellcheck disable=SC2034
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libsdl2-image-dev)
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" libgtest-dev xvfb xauth)
PACKAGE_PACKAGES=("${BUILD_PACKAGES[@]}" dpkg-dev file)
PACKAGE_TEST_PACKAGES=("${PACKAGE_PACKAGES[@]}" lintian desktop-file-utils xvfb xauth openbox
  xdotool x11-apps x11-utils imagemagick)
