#!/usr/bin/env bash
# Configures and builds everything into ./build (or $KZ_BUILD_DIR); with
# KZ_BUILD_TARGETS only those targets (and what they link).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KZ_BUILD_DIR:-build}"
JOBS="${KZ_JOBS:-$(nproc)}"
# Optimised without debug information by default: a cold build on a small
# machine is a quarter faster. For profiling or a debugger, configure a fresh
# build directory with KZ_BUILD_TYPE=RelWithDebInfo (or Debug).
# Benchmarks are built optimised unless KZ_BENCH_OPTIMISED=OFF (scripts/test.sh
# builds them only to see that they compile): a folder the tests built gets
# them optimised again here, so that what this script builds measures.
BENCH_OPTIMISED="${KZ_BENCH_OPTIMISED:-ON}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${KZ_BUILD_TYPE:-Release}" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DKZ_BENCH_OPTIMISED="$BENCH_OPTIMISED" "$@"
elif [ $# -gt 0 ] || ! grep -qx "KZ_BENCH_OPTIMISED:BOOL=$BENCH_OPTIMISED" "$BUILD_DIR/CMakeCache.txt"; then
  # Options given to a configured folder (scripts/test.sh's -DKZ_WERROR=ON
  # after scripts/run-client.sh) still take effect.
  cmake -S . -B "$BUILD_DIR" -DKZ_BENCH_OPTIMISED="$BENCH_OPTIMISED" "$@"
fi
# shellcheck disable=SC2086 # the targets are a word list
cmake --build "$BUILD_DIR" -j "$JOBS" ${KZ_BUILD_TARGETS:+--target $KZ_BUILD_TARGETS}
