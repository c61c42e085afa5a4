#!/usr/bin/env bash
# Cold start of KzClient against a bare Qt window, on two roads: the embedded
# default, and over TCP to a KzAppServer of its own (an SQLite database in a
# temporary folder, on a free loopback port). A new process on an existing
# data folder logs in by script (管理部 / admin) and quits; beside it a bare
# Qt program shows a window and ends; the two alternate, RUNS pairs per road.
# Per side it prints the first run and the medians of: "wall" from the launch
# to the "shown" line, "reported" as the program counts from its main()
# (without loading the program and its libraries), the processor time of the
# whole process (user + system) and its peak memory. Under them each ratio
# (the median of the pairs' ratios) and the memory above the bare window,
# beside its goal and its verdict; a time figure taken while the 1-minute load
# was above the number of cores has no verdict.
# Uses xvfb-run when present (a real X server), the offscreen platform otherwise.
# KZ_STARTUP_RUNS (10), KZ_STARTUP_ROADS ("embedded tcp").
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KZ_BUILD_DIR:-build}"
RUNS="${KZ_STARTUP_RUNS:-10}"
ROADS="${KZ_STARTUP_ROADS:-embedded tcp}"
CLIENT="$BUILD_DIR/client/KzClient"
SERVER="$BUILD_DIR/server/KzAppServer"
BARE="$BUILD_DIR/bench/bench_bare_window"
LAUNCH="$BUILD_DIR/bench/bench_launch"
[ -x "$CLIENT" ] && [ -x "$BARE" ] && [ -x "$LAUNCH" ] || { echo "build first: bash scripts/build.sh" >&2; exit 2; }

# The goals: ratio to the bare window (wall, processor) and memory above it.
GOAL_WALL=4
GOAL_CPU=6
GOAL_MEMORY_MB=60

# Under one X server for all runs (its start is not counted), when there is one.
if command -v xvfb-run >/dev/null && [ -z "${KZ_STARTUP_OFFSCREEN:-}" ] && [ -z "${KZ_STARTUP_INNER:-}" ]; then
  export KZ_STARTUP_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi
if [ -n "${KZ_STARTUP_INNER:-}" ] && [ -n "${DISPLAY:-}" ]; then PLATFORM=xcb; else PLATFORM=offscreen; fi

WORK="$(mktemp -d)"
SERVER_PID=""
cleanup() {
  [ -z "$SERVER_PID" ] || { kill "$SERVER_PID" 2>/dev/null; wait "$SERVER_PID" 2>/dev/null || true; }
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -m 700 "$WORK/runtime"
export XDG_RUNTIME_DIR="$WORK/runtime"
unset KZ_DATA_DIR
PASSWORD="Bench-Start1"

run_once() { # program args... ; prints "wall_ms reported_ms cpu_ms peak_kb"
  local start line shown="" reported="" figures="$WORK/figures.txt"
  rm -f "$figures"
  start=$(date +%s%N)
  while IFS= read -r line; do
    if [ -z "$shown" ] && [[ "$line" == *"shown "*" ms after start"* ]]; then
      shown=$(date +%s%N)
      reported="$(printf '%s\n' "$line" | sed -n 's/.*shown \([0-9]*\) ms after start.*/\1/p')"
    fi
  done < <(QT_QPA_PLATFORM=$PLATFORM "$LAUNCH" --figures "$figures" "$@" 2>/dev/null)
  [ -n "$shown" ] || { echo "no 'shown' line from $1" >&2; exit 1; }
  for _ in $(seq 100); do [ -s "$figures" ] && break; sleep 0.02; done
  local seconds peak status cpu
  read -r seconds peak status cpu < "$figures"
  echo "$(( (shown - start) / 1000000 )) $reported $(awk -v c="$cpu" 'BEGIN {printf "%.1f", c * 1000}') $peak"
}

median() { sort -g | awk '{a[NR]=$1} END {if (NR == 0) print 0; else print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

verdict() { # value goal kind(time|memory)
  local load cores
  load=$(cut -d' ' -f1 /proc/loadavg)
  cores=$(nproc)
  if [ "$3" = time ] && awk -v l="$load" -v c="$cores" 'BEGIN {exit !(l > c)}'; then echo "no verdict"; return; fi
  if awk -v v="$1" -v g="$2" 'BEGIN {exit !(v <= g)}'; then echo met; else echo missed; fi
}

# Sets up the road's data folder (and server) and LOGIN_PASSWORD.
prepare_road() { # road
  case "$1" in
    embedded)
      LOGIN_PASSWORD=""
      ;;
    tcp)
      [ -x "$SERVER" ] || { echo "build KzAppServer first" >&2; exit 2; }
      local port srv="$WORK/server"
      port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
      echo TCP | "$SERVER" --data-dir "$srv" /SETCONFIG Protocol >/dev/null
      echo "$port" | "$SERVER" --data-dir "$srv" /SETCONFIG Port >/dev/null
      echo 4 | "$SERVER" --data-dir "$srv" /SETCONFIG PoolSize >/dev/null
      KZ_SYSTEM_PASSWORD="$PASSWORD" "$SERVER" --data-dir "$srv" /CREATEDB --sqlite >/dev/null
      "$SERVER" --data-dir "$srv" --daemon > "$WORK/server.log" 2>&1 &
      SERVER_PID=$!
      for _ in $(seq 100); do grep -q "listens on TCP port" "$WORK/server.log" && break; sleep 0.1; done
      grep -q "listens on TCP port" "$WORK/server.log" || { cat "$WORK/server.log" >&2; exit 1; }
      echo TCP | "$CLIENT" --data-dir "$WORK/data-tcp" --set-config Protocol >/dev/null
      echo 127.0.0.1 | "$CLIENT" --data-dir "$WORK/data-tcp" --set-config ServerName >/dev/null
      echo "$port" | "$CLIENT" --data-dir "$WORK/data-tcp" --set-config ServerPort >/dev/null
      LOGIN_PASSWORD="$PASSWORD"
      ;;
    *) echo "unknown road $1 (embedded, tcp)" >&2; exit 2 ;;
  esac
}

road() { # road
  local name="$1" data="$WORK/data-$1" steps="$WORK/steps-$1.txt"
  prepare_road "$name"
  printf 'login 管理部 admin %s\nquit\n' "$LOGIN_PASSWORD" > "$steps"
  # The folder exists before the measured runs (the first run creates its files).
  QT_QPA_PLATFORM=$PLATFORM "$CLIENT" --data-dir "$data" --script "$steps" >/dev/null 2>&1
  : > "$WORK/client.txt"; : > "$WORK/bare.txt"; : > "$WORK/pairs.txt"
  local c b
  # The two sides alternate, so that a change in the machine's load meets both.
  for _ in $(seq "$RUNS"); do
    c="$(run_once "$CLIENT" --data-dir "$data" --script "$steps")"
    b="$(run_once "$BARE")"
    echo "$c" >> "$WORK/client.txt"; echo "$b" >> "$WORK/bare.txt"
    echo "$c $b" >> "$WORK/pairs.txt"
  done
  echo "road: $name, platform: $PLATFORM, runs: $RUNS, client and bare window alternately"
  local side file
  for side in client bare; do
    file="$WORK/$side.txt"
    printf '  %-30s first %s ms   median wall %s ms   reported %s ms   processor %s ms   peak %s MB\n' \
      "$([ $side = client ] && echo "KzClient login -> main window" || echo "bare Qt window")" \
      "$(head -1 "$file" | awk '{print $1 "/" $2}')" \
      "$(cut -d' ' -f1 "$file" | median)" "$(cut -d' ' -f2 "$file" | median)" \
      "$(cut -d' ' -f3 "$file" | median)" "$(cut -d' ' -f4 "$file" | median | awk '{printf "%.1f", $1 / 1024}')"
  done
  local wall cpu memory
  wall=$(awk '{if ($5 > 0) printf "%.2f\n", $1 / $5}' "$WORK/pairs.txt" | median)
  cpu=$(awk '{if ($7 > 0) printf "%.2f\n", $3 / $7}' "$WORK/pairs.txt" | median)
  memory=$(awk '{printf "%.1f\n", ($4 - $8) / 1024}' "$WORK/pairs.txt" | median)
  printf '  wall ratio        %5s x    (goal <= %s x): %s\n' "$wall" "$GOAL_WALL" "$(verdict "$wall" "$GOAL_WALL" time)"
  printf '  processor ratio   %5s x    (goal <= %s x): %s\n' "$cpu" "$GOAL_CPU" "$(verdict "$cpu" "$GOAL_CPU" time)"
  printf '  memory above bare %5s MB   (goal <= %s MB): %s\n' "$memory" "$GOAL_MEMORY_MB" \
    "$(verdict "$memory" "$GOAL_MEMORY_MB" memory)"
  echo "  load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
}

for r in $ROADS; do road "$r"; done
