#!/usr/bin/env bash
# Builds the application and starts it on a device folder of the host.
#   scripts/run.sh [program options]
# MERVO_DEVICE_ROOT chooses the device folder (default: out/device).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build/app}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$(nproc)" --target mervo

DEVICE_ROOT=${MERVO_DEVICE_ROOT:-$PWD/out/device}
mkdir -p "$DEVICE_ROOT"
# Demo data for a fresh device, when the demo set is available.
if [ -x scripts/demo-device.sh ]; then
  scripts/demo-device.sh "$DEVICE_ROOT"
fi

exec "$BUILD_DIR/src/mervo" --device-root "$DEVICE_ROOT" "$@"
