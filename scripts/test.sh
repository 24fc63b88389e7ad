#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test, and builds,
# installs and checks the Debian packages.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build/test}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$(nproc)"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
# The packages as a laundry installs them: built from this build, installed
# with apt, the installed programs checked.
BUILD_DIR="$BUILD_DIR" scripts/package.sh
scripts/check-packages.sh
