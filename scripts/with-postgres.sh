#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL cluster on 127.0.0.1.
# The cluster lives in a temporary folder, listens on a free port, and is stopped
# and removed when the command ends, whether it passed or not.
#   scripts/with-postgres.sh ctest --output-on-failure
# KZ_TEST_PG_MAX_CONNECTIONS raises the cluster's connection limit (300);
# KZ_TEST_PG_ROOT names the folder the cluster's own goes into (/tmp).
# The command sees KZ_TEST_PG_HOST, KZ_TEST_PG_PORT, KZ_TEST_PG_USER and KZ_TEST_PG_PASSWORD.
set -euo pipefail

PG_BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -x "$PG_BIN/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

# A port nobody listens on yet; start-up below retries if another process takes
# it in the meantime.
free_port() {
  local p
  while :; do
    p=$(( 20000 + RANDOM % 40000 ))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}

as_postgres() {
  if [ "$(id -un)" = "postgres" ]; then "$@";
  elif [ "$(id -u)" -eq 0 ]; then (cd / && exec runuser -u postgres -- "$@");
  else "$@"; fi
}

PGDATA_ROOT="$(mktemp -d "${KZ_TEST_PG_ROOT:-/tmp}/kz-pg.XXXXXX")"
# What the run's test processes share (SQLite templates), the runner's own.
RUN_DIR="$(mktemp -d "${KZ_TEST_PG_ROOT:-/tmp}/kz-run.XXXXXX")"
chmod 755 "$PGDATA_ROOT"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$PGDATA_ROOT"
PGDATA="$PGDATA_ROOT/data"
PORT="$(free_port)"
PASSWORD="kz-test-$RANDOM$RANDOM"
SUPERUSER="$( [ "$(id -u)" -eq 0 ] && echo postgres || id -un )"

cleanup() {
  as_postgres "$PG_BIN/pg_ctl" -D "$PGDATA" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PGDATA_ROOT" "$RUN_DIR"
}
trap cleanup EXIT INT TERM

echo "$PASSWORD" > "$PGDATA_ROOT/pw"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$PGDATA_ROOT/pw"
as_postgres "$PG_BIN/initdb" -D "$PGDATA" -U "$SUPERUSER" --pwfile="$PGDATA_ROOT/pw" \
  -A scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$PGDATA_ROOT/initdb.log" 2>&1 \
  || { cat "$PGDATA_ROOT/initdb.log" >&2; exit 1; }
started=0
for attempt in 1 2 3 4 5; do
  if as_postgres "$PG_BIN/pg_ctl" -D "$PGDATA" -l "$PGDATA_ROOT/server.log" -w \
      -o "-c listen_addresses=127.0.0.1 -c port=$PORT -c unix_socket_directories=$PGDATA_ROOT -c fsync=off -c max_connections=${KZ_TEST_PG_MAX_CONNECTIONS:-300}" \
      start >/dev/null; then
    started=1
    break
  fi
  PORT="$(free_port)"
done
[ "$started" -eq 1 ] || { cat "$PGDATA_ROOT/server.log" >&2; exit 1; }

export KZ_TEST_PG_HOST=127.0.0.1
export KZ_TEST_PG_PORT="$PORT"
export KZ_TEST_PG_USER="$SUPERUSER"
export KZ_TEST_PG_PASSWORD="$PASSWORD"
export KZ_TEST_PG_BIN="$PG_BIN"
export KZ_TEST_RUN_DIR="$RUN_DIR"
echo "Throwaway PostgreSQL on 127.0.0.1:$PORT"
set +e
"$@"
rc=$?
set -e
exit $rc
