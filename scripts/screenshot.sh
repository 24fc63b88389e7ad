#!/usr/bin/env bash
# Renders the start screen off screen into docs/screenshots/start.png (and
# start@2x.png at twice the scale), and the review of a route with a few
# counts into review.png (review@2x.png), on the demo device.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build/app}
if [ ! -x "$BUILD_DIR/src/mervo_screenshot" ]; then
  scripts/install-deps.sh
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" --target mervo_screenshot

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# The demo device as a newcomer starts it.
scripts/demo-device.sh "$root" >/dev/null

mkdir -p docs/screenshots
export QT_QPA_PLATFORM=offscreen
"$BUILD_DIR/src/mervo_screenshot" "$root" docs/screenshots/start.png
QT_SCALE_FACTOR=2 "$BUILD_DIR/src/mervo_screenshot" "$root" docs/screenshots/start@2x.png
# The review writes counts: on a copy of the device each time.
for scale in 1 2; do
  copy=$(mktemp -d)
  cp -a "$root/." "$copy/"
  name=review.png
  [ "$scale" = 2 ] && name=review@2x.png
  QT_SCALE_FACTOR=$scale "$BUILD_DIR/src/mervo_screenshot" "$copy" "docs/screenshots/$name" review
  rm -rf "$copy"
done
echo "docs/screenshots/start.png, start@2x.png, review.png, review@2x.png"
