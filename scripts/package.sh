#!/usr/bin/env bash
# Builds the Debian packages "mervo" and "mervo-laundry-server" with CPack
# into out/packages/ and checks them with lintian (no error allowed).
# BUILD_DIR chooses the build folder; the default is a release build of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build/package}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMERVO_BUILD_TESTS=OFF
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" --target mervo mervoctl laundry-server packaging_files

rm -rf "$BUILD_DIR/cpack" out/packages
mkdir -p out/packages
if ! cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$BUILD_DIR/cpack" >"$BUILD_DIR/cpack.log" 2>&1; then
  cat "$BUILD_DIR/cpack.log" >&2
  exit 1
fi
cp "$BUILD_DIR"/cpack/*.deb out/packages/
lintian --allow-root --fail-on error out/packages/*.deb
ls -1 out/packages/*.deb
