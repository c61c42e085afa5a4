#!/usr/bin/env bash
# Cold start of KzClient on the embedded default: a new process on an existing
# data folder logs in by script (管理部 / admin, empty password) and the time to
# "main window shown" is taken, 10 times; beside it a bare Qt program showing a
# window, the two alternately. Prints the first run and the median of each, in ms: "wall" from the
# launch of the process to its "shown" line, "reported" as the program counts
# from its main() (without loading the program and its libraries).
# Uses xvfb-run when present (a real X server), the offscreen platform otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KZ_BUILD_DIR:-build}"
RUNS="${KZ_STARTUP_RUNS:-10}"
CLIENT="$BUILD_DIR/client/KzClient"
BARE="$BUILD_DIR/bench/bench_bare_window"
[ -x "$CLIENT" ] && [ -x "$BARE" ] || { echo "build first: bash scripts/build.sh" >&2; exit 2; }

# Under one X server for all runs (its start is not counted), when there is one.
if command -v xvfb-run >/dev/null && [ -z "${KZ_STARTUP_OFFSCREEN:-}" ] && [ -z "${KZ_STARTUP_INNER:-}" ]; then
  export KZ_STARTUP_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi
if [ -n "${KZ_STARTUP_INNER:-}" ] && [ -n "${DISPLAY:-}" ]; then PLATFORM=xcb; else PLATFORM=offscreen; fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -m 700 "$WORK/runtime"
printf 'login 管理部 admin\nquit\n' > "$WORK/steps.txt"
export XDG_RUNTIME_DIR="$WORK/runtime"
unset KZ_DATA_DIR


run_once() { # program args... ; prints "wall_ms reported_ms": wall from the launch to the "shown" line
  local start line shown="" reported=""
  start=$(date +%s%N)
  while IFS= read -r line; do
    if [ -z "$shown" ] && [[ "$line" == *"shown "*" ms after start"* ]]; then
      shown=$(date +%s%N)
      reported="$(printf '%s\n' "$line" | sed -n 's/.*shown \([0-9]*\) ms after start.*/\1/p')"
    fi
  done < <(QT_QPA_PLATFORM=$PLATFORM "$@" 2>/dev/null)
  [ -n "$shown" ] || { echo "no 'shown' line from $1" >&2; exit 1; }
  echo "$(( (shown - start) / 1000000 )) $reported"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }

summary() { # label first walls-file reps-file
  printf '%-34s first %s ms   median wall %s ms   median reported %s ms\n' "$1" "$2" \
    "$(median < "$3")" "$(median < "$4")"
}

body() {
  # The folder exists before the measured runs (first run creates its files).
  QT_QPA_PLATFORM=$PLATFORM "$CLIENT" --data-dir "$WORK/data" --script "$WORK/steps.txt" >/dev/null 2>&1
  echo "platform: $PLATFORM, runs: $RUNS (first = wall/reported), client and bare window alternately"
  local client_first="" bare_first="" wall rep
  : > "$WORK/client.wall"; : > "$WORK/client.rep"; : > "$WORK/bare.wall"; : > "$WORK/bare.rep"
  # The two sides alternate, so that a change in the machine's load meets both.
  for i in $(seq "$RUNS"); do
    read -r wall rep < <(run_once "$CLIENT" --data-dir "$WORK/data" --script "$WORK/steps.txt")
    [ -n "$client_first" ] || client_first="$wall/$rep"
    echo "$wall" >> "$WORK/client.wall"; echo "$rep" >> "$WORK/client.rep"
    read -r wall rep < <(run_once "$BARE")
    [ -n "$bare_first" ] || bare_first="$wall/$rep"
    echo "$wall" >> "$WORK/bare.wall"; echo "$rep" >> "$WORK/bare.rep"
  done
  summary "KzClient login -> main window" "$client_first" "$WORK/client.wall" "$WORK/client.rep"
  summary "bare Qt window" "$bare_first" "$WORK/bare.wall" "$WORK/bare.rep"
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
}

body
