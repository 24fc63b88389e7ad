#!/usr/bin/env bash
# A throw-away PostgreSQL server for the laundry server's tests.
#   scripts/test-postgres.sh start DIR   makes a cluster in DIR and starts it
#   scripts/test-postgres.sh stop DIR    stops it and removes DIR
# It listens on a unix socket in DIR only (no TCP), trusts local connections
# as role postgres, and keeps nothing durable (fsync off): the tests connect
# with postgresql:///postgres?host=DIR&user=postgres (PG_FSYNC=on keeps it
# durable, for timings comparable with a real server). DIR must be short, as
# the socket's path is limited to about 100 bytes. PostgreSQL refuses to run
# as root; as root the server runs as the postgres user the Debian package
# makes.
set -euo pipefail

action=${1:-}
dir=${2:-}
if [ -z "$dir" ] || { [ "$action" != start ] && [ "$action" != stop ]; }; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

bin=${PG_BIN:-}
if [ -z "$bin" ]; then
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
fi
if [ -z "$bin" ] || [ ! -x "$bin/pg_ctl" ]; then
  bin=$(dirname "$(command -v pg_ctl || echo /nonexistent/pg_ctl)")
fi
if [ ! -x "$bin/pg_ctl" ]; then
  echo "$0: no PostgreSQL server programs (install postgresql, or set PG_BIN)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

if [ "$action" = stop ]; then
  stop
  exit 0
fi

stop  # what a run that was killed may have left
mkdir -p "$dir"
chmod 700 "$dir"
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$dir"
fi
as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 --locale=C \
  --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
durable=off
if [ "${PG_FSYNC:-off}" = on ]; then durable=on; fi
if ! as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=$durable \
      -c synchronous_commit=$durable -c full_page_writes=$durable -c max_connections=300 \
      -c shared_buffers=32MB" start >/dev/null; then
  cat "$dir/server.log" >&2
  exit 1
fi
