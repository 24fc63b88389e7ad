#!/usr/bin/env bash
# Installs the Debian packages Mervo builds and tests with. Safe to run again:
# it only asks apt for what is missing, and updates the package lists once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libpugixml-dev libcurl4-openssl-dev libzint-dev
  libcpp-httplib-dev libmicrohttpd-dev libsqlite3-dev libpq-dev postgresql libcups2-dev
  googletest libgtest-dev libgmock-dev
  fonts-dejavu-core fonts-liberation xvfb x11-apps locales-all
  poppler-utils
  chromium
  file lintian systemd
  nginx openssl
  libsodium-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
