#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL cluster on 127.0.0.1.
# The cluster lives in a temporary folder, listens on a free port, and is stopped
# and removed when the command ends, whether it passed or not.
#   scripts/with-postgres.sh ctest --output-on-failure
# KZ_TEST_PG_MAX_CONNECTIONS raises the cluster's connection limit (300);
# KZ_TEST_PG_ROOT names the folder the cluster's own goes into (/tmp), and
# with it the command's temporary files (TMPDIR); KZ_TEST_PG_QUICK_PROOF=1
# stores the password with one SCRAM round (scripts/test.sh sets it).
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
# The command's temporary files, open to all as /tmp is: some tests run their
# mail servers as another user in a folder of their own there.
TEST_TMP="$(mktemp -d "${KZ_TEST_PG_ROOT:-/tmp}/kz-tmp.XXXXXX")"
chmod 1777 "$TEST_TMP"
chmod 755 "$PGDATA_ROOT"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$PGDATA_ROOT"
PGDATA="$PGDATA_ROOT/data"
PORT="$(free_port)"
PASSWORD="kz-test-$RANDOM$RANDOM"
SUPERUSER="$( [ "$(id -u)" -eq 0 ] && echo postgres || id -un )"

cleanup() {
  as_postgres "$PG_BIN/pg_ctl" -D "$PGDATA" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PGDATA_ROOT" "$RUN_DIR" "$TEST_TMP"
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

# Every connection of the tests proves the password by SCRAM, whose client
# side runs as many rounds of HMAC-SHA-256 as the stored verifier names:
# initdb's 4096 cost some 3 ms of the test's processor time on each of a run's
# few thousand connections. The same password kept with one round is proved
# the same way, in a fraction of that. Only on request: the benchmarks that
# run here connect as a real server's clients would.
one_round_verifier() {
  python3 - "$PASSWORD" <<'PY'
import base64, hashlib, hmac, os, sys
salt = os.urandom(16)
salted = hashlib.pbkdf2_hmac("sha256", sys.argv[1].encode(), salt, 1)
stored = hashlib.sha256(hmac.new(salted, b"Client Key", "sha256").digest()).digest()
server = hmac.new(salted, b"Server Key", "sha256").digest()
b64 = lambda b: base64.b64encode(b).decode()
print("SCRAM-SHA-256$1:%s$%s:%s" % (b64(salt), b64(stored), b64(server)))
PY
}
if [ "${KZ_TEST_PG_QUICK_PROOF:-0}" = 1 ] && command -v python3 >/dev/null && VERIFIER="$(one_round_verifier)"; then
  PGPASSWORD="$PASSWORD" "$PG_BIN/psql" -q -X -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$PORT" -U "$SUPERUSER" -d postgres \
    -c "ALTER ROLE \"$SUPERUSER\" PASSWORD '$VERIFIER'" >/dev/null
fi

export KZ_TEST_PG_HOST=127.0.0.1
export KZ_TEST_PG_PORT="$PORT"
export KZ_TEST_PG_USER="$SUPERUSER"
export KZ_TEST_PG_PASSWORD="$PASSWORD"
export KZ_TEST_PG_BIN="$PG_BIN"
export KZ_TEST_RUN_DIR="$RUN_DIR"
# The tests' own files (SQLite databases, client data folders, backups) go
# beside the cluster: in memory, where scripts/test.sh puts it, a SQLite
# commit's sync is no wait for the disk. With the quick proof above, the test
# programs of a full run spent 6% less processor time (563 s against 602 over
# the longer half of the tests, both runs side by side on the same cores).
export TMPDIR="$TEST_TMP"
echo "Throwaway PostgreSQL on 127.0.0.1:$PORT"
set +e
"$@"
rc=$?
set -e
exit $rc
