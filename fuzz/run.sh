#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build for a short time each, from their
# corpus folders (which start with fuzz/seeds/<target> where there are seeds):
#   fuzz/run.sh BUILD_DIR [SECONDS] [TARGET ...]
# Without targets, every fuzz_* program of BUILD_DIR/fuzz. A finding stops the
# run with the target's exit code and leaves crash-*/timeout-* files in the
# current folder.
set -euo pipefail
build="${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS] [TARGET ...]}"
seconds="${2:-60}"
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/fuzz/fuzz_*; do
    [ -x "$program" ] && targets+=("$(basename "$program")")
  done
fi
for target in "${targets[@]}"; do
  corpus="$build/fuzz/corpus_$target"
  mkdir -p "$corpus"
  # The workbook target starts a reader process per input.
  timeout=10
  [ "$target" = fuzz_workbook_reader ] && timeout=30
  echo "== $target for ${seconds}s"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=4096 "$corpus"
done
