#!/usr/bin/env bash
# Builds the app and the laundry server, starts a demo laundry in the
# background (stopped when the app ends), points the device at it and starts
# the app: import from the start screen, count, export, then open the
# laundry's page to see the counts (as the user demo, with the password the
# script prints).
#   scripts/run.sh [program options]
# MERVO_DEVICE_ROOT chooses the device folder (default: out/device),
# MERVO_LAUNDRY_PORT the laundry's port on 127.0.0.1 (default: 8731).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build/app}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$(nproc)" --target mervo laundry-server

DEVICE_ROOT=${MERVO_DEVICE_ROOT:-$PWD/out/device}
PORT=${MERVO_LAUNDRY_PORT:-8731}
mkdir -p "$DEVICE_ROOT" out
server="$BUILD_DIR/laundry-server/laundry-server"
db=out/laundry.db
log=out/laundry-server.log

# The demo laundry's master data, loaded from its files on every run as an
# office loads its own; what the device uploaded before stays in the
# database. Plant and handheld are the first of their files.
demo=laundry-server/demo
[ -e "$db" ] || "$server" init --db "$db"
"$server" masterdata import --db "$db" "$demo" > /dev/null
plant=$(sed -n '2s/,.*//p' "$demo/plant.csv")

# The office pages need a login: a demo user with a new password each run.
office_password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
"$server" user remove demo --db "$db" > /dev/null 2>&1 || true
printf '%s\n' "$office_password" | "$server" user add demo --db "$db" 2> /dev/null
pda=$(awk -F, 'NR > 1 && $2 == "Mervo" { print $1; exit }' "$demo/pdas.csv")

"$server" serve --db "$db" --port "$PORT" > "$log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
until grep -q "serving" "$log" 2>/dev/null; do
  if ! kill -0 "$server_pid" 2>/dev/null; then
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done

# Point the device at the laundry (the app keeps every other setting), with
# the scan fields on so a scanner can be tried at once.
props="$DEVICE_ROOT/Program Files/Mervo/Mervo.properties"
mkdir -p "$(dirname "$props")"
touch "$props"
set_property() {
  if grep -q "^$1=" "$props"; then
    sed -i "s|^$1=.*|$1=$2|" "$props"
  else
    printf '%s=%s\n' "$1" "$2" >> "$props"
  fi
}
set_property PlantCode "$plant"
set_property PDA "$pda"
set_property HostIP 127.0.0.1
set_property PortNumber "$PORT"
set_property WarPath webservice2
set_property ScanCustomerID Y
set_property ScanDepartmentID Y

echo "Laundry server: http://127.0.0.1:$PORT/ shows the received counts (log: $log);"
echo "  log in as demo with the password $office_password"
"$BUILD_DIR/src/mervo" --device-root "$DEVICE_ROOT" "$@"
