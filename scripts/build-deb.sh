#!/usr/bin/env bash
# build-deb.sh [BUILD_DIR [CMAKE_OPTION...]]
# Builds the Debian package the way Debian builds its own packages: a Release
# build for /usr with the distribution's compiler and linker flags (hardening
# included: fortified functions, stack protector, full RELRO with immediate
# binding), shared system libraries and no tests. The package lands in
# BUILD_DIR (default build-deb) as lentevisor_VERSION-1_ARCH.deb.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$src/build-deb}")
shift $(( $# > 0 ? 1 : 0 ))
# dpkg-buildflags maps the current folder out of the debug paths: ask from the source root.
flags() { (cd "$src" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DLV_BUILD_TESTS=OFF -DLV_BUILD_BENCH=OFF -DLV_SANITIZE=OFF -DLV_STATIC_CLI=OFF \
  -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" "$@"
cmake --build "$build"
rm -f "$build"/lentevisor_*.deb
(cd "$build" && cpack -G DEB)
