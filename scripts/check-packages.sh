#!/usr/bin/env bash
# The packages of out/packages/ as a laundry installs them: installed with
# apt, then the installed programs tell their versions, the installed
# mervoctl does a round trip with the installed laundry server (run as the
# service's own user), and systemd checks the units. Needs root or sudo; a
# running systemd is not needed.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! sudo -n true 2>/dev/null; then
    echo "check-packages: skipped, installing the packages needs root or sudo" >&2
    exit 0
  fi
  SUDO=(sudo -n)
fi
fail() { echo "check-packages: $*" >&2; exit 1; }

# --reinstall: a rebuild of the same version replaces the one installed.
if ! apt_log=$(DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --reinstall \
  --no-install-recommends -o DPkg::Lock::Timeout=600 \
  "$PWD"/out/packages/mervo_*.deb "$PWD"/out/packages/mervo-laundry-server_*.deb 2>&1); then
  fail "apt-get install: $apt_log"
fi

for program in mervo mervoctl laundry-server; do
  version=$(env -u XDG_RUNTIME_DIR "/usr/bin/$program" --version 2>&1) ||
    fail "$program --version failed"
  [[ "$version" =~ ^$program\ [0-9]+\.[0-9]+$ ]] || fail "$program --version said: $version"
  echo "$version"
done

# The system unit and the kiosk user unit as systemd reads them.
units=$(mktemp -d)
verify=$(systemd-analyze verify /lib/systemd/system/mervo-laundry-server.service 2>&1) ||
  fail "systemd-analyze verify: $verify"
[ -z "$verify" ] || fail "systemd-analyze verify: $verify"
verify=$(XDG_RUNTIME_DIR=$units systemd-analyze --user verify \
  /usr/lib/systemd/user/mervo-kiosk.service 2>&1) || fail "systemd-analyze --user verify: $verify"
[ -z "$verify" ] || fail "systemd-analyze --user verify: $verify"
rm -rf "$units"

# A round trip: the installed server as the service's user, on a database of
# its own (never the real one in /var/lib), and the installed mervoctl.
work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then "${SUDO[@]}" kill "$server" 2>/dev/null || true; fi
  "${SUDO[@]}" rm -rf "$work"
}
trap cleanup EXIT
chmod 0711 "$work"
"${SUDO[@]}" install -d -o mervo-laundry -g mervo-laundry -m 0700 "$work/db"
as_service() {
  "${SUDO[@]}" setpriv --reuid=mervo-laundry --regid=mervo-laundry --init-groups -- "$@"
}
# The demo laundry loaded as an office loads its own: init, then its files
# through masterdata import (a copy the service's user can read).
"${SUDO[@]}" install -d -m 0755 "$work/demo"
"${SUDO[@]}" install -m 0644 laundry-server/demo/*.csv "$work/demo/"
made=$(as_service /usr/bin/laundry-server init --db "$work/db/laundry.db" 2>&1) ||
  fail "laundry-server init: $made"
if ! loaded=$(as_service /usr/bin/laundry-server masterdata import --db "$work/db/laundry.db" \
  "$work/demo" 2>&1); then
  fail "masterdata import: $loaded"
fi
plant=$(awk -F, 'NR == 2 { print $1 }' laundry-server/demo/plant.csv)
pda=$(awk -F, 'NR > 1 && $2 == "Mervo" { print $1; exit }' laundry-server/demo/pdas.csv)
[ -n "$plant" ] && [ -n "$pda" ] || fail "no plant or handheld in laundry-server/demo"

# Started directly, not through a function: $! is then the server itself.
"${SUDO[@]}" setpriv --reuid=mervo-laundry --regid=mervo-laundry --init-groups -- \
  /usr/bin/laundry-server serve --db "$work/db/laundry.db" --port 0 >"$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's|.*serving .* at http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/server.log")
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || fail "the server did not start: $(cat "$work/server.log")"
  sleep 0.1
done
[ -n "$port" ] || fail "the server did not say where it listens: $(cat "$work/server.log")"

ctl() { env -u XDG_RUNTIME_DIR /usr/bin/mervoctl --device-root "$work/device" "$@"; }
ctl config set "PlantCode=$plant" "PDA=$pda" HostIP=127.0.0.1 "PortNumber=$port" \
  WarPath=webservice2 >/dev/null
ctl ping >/dev/null 2>&1 || fail "mervoctl ping: $(ctl ping 2>&1)"
ctl import --yes >/dev/null 2>"$work/import.log" || fail "mervoctl import: $(cat "$work/import.log")"
ctl status | grep -q "St. Mary's Hospital" || fail "mervoctl status after the import: $(ctl status)"

"${SUDO[@]}" kill -TERM "$server"
wait "$server" || fail "the server did not stop cleanly: $(cat "$work/server.log")"
server=""
echo "check-packages: installed, round trip with the laundry server on port $port, units verified"
