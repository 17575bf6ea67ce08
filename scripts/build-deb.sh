#!/usr/bin/env bash
# Builds the Debian package zephrin-eval_VERSION_amd64.deb and its debug symbols
# (zephrin-eval_VERSION_amd64.debug) into OUT_DIR:
# a build of the program alone in OUT_DIR/build with Debian's hardening flags (dpkg-buildflags:
# fortify, stack protector, relro and bindnow; PIE is the compiler's default), then cpack.
# Usage: build-deb.sh OUT_DIR [JOBS]      (`make deb` gives build/deb)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${2:-$(nproc)}
build=$out/build

# From the source folder, so that -ffile-prefix-map maps it to "." and the binary names no
# build path.
cd "$src"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# CMAKE_BUILD_TYPE None adds no flags of its own: Debian's -g -O2 are the ones used. The
# compiler is Debian's default one, whatever a test build chose.
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_COMPILER="${ZE_DEB_CXX:-g++}" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  -DCMAKE_INSTALL_PREFIX=/usr -DZE_BUILD_TESTS=OFF -DZE_BUILD_FUZZERS=OFF -DZE_BUILD_BENCH=OFF \
  -DZE_SANITIZE=OFF >"$build.configure.log" 2>&1 || { cat "$build.configure.log" >&2; exit 1; }
cmake --build "$build" -j "$jobs"

rm -f "$out"/zephrin-eval_*.deb "$out"/zephrin-eval_*.debug
(cd "$build" && cpack -G DEB -B "$out" >"$build.cpack.log" 2>&1) ||
  { cat "$build.cpack.log" >&2; exit 1; }
rm -rf "$out/_CPack_Packages"
ls "$out"/zephrin-eval_*_amd64.deb "$out"/zephrin-eval_*_amd64.debug
