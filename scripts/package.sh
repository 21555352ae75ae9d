#!/usr/bin/env bash
# Builds the release game and makes the player packages in dist/: the relocatable tarball
# quillmoor-<version>-linux-x86_64.tar.gz and the Debian package quillmoor_<version>_amd64.deb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
needs PACKAGE

build="$root/build-package"
# Debian's full set of hardening flags, so the packaged binary is built like one from the
# archive.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cd "$root"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null

rm -rf "$build/packages"
cpack --config "$build/CPackConfig.cmake" -B "$build/packages" >/dev/null
mkdir -p "$root/dist"
rm -f "$root"/dist/quillmoor-*.tar.gz "$root"/dist/quillmoor_*.deb
cp "$build"/packages/quillmoor-*.tar.gz "$build"/packages/quillmoor_*.deb "$root/dist/"
ls -l "$root"/dist/quillmoor-*.tar.gz "$root"/dist/quillmoor_*.deb
