#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test against a
# throwaway PostgreSQL cluster. Widget tests run offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# C++ files changed against main must be formatted as .clang-format says.
scripts/check-format.sh
# Warnings fail the build here: the tree builds without any. The benchmarks
# are only checked to compile, unoptimised (a sixth less processor time).
KZ_BENCH_OPTIMISED=OFF scripts/build.sh -DKZ_WERROR=ON
export QT_QPA_PLATFORM=offscreen
BUILD_DIR="${KZ_BUILD_DIR:-build}"
# ctest starts the tests it has timed before, longest first; in a fresh build
# folder it knows none and would start them in the order they are declared.
# Longest first, the suites that mostly wait on servers of their own run beside
# the busy ones: the tests of a two-core run took 540-566 s instead of
# 684-773 s. Until the folder has times of its own it takes those of a full run
# (scripts/test-costs.txt: ctest's own record, name, runs and seconds a line,
# no comments; a full run's build/Testing/Temporary/CTestCostData.txt renews
# it, and a test it lacks only starts after those it names).
COSTS="$BUILD_DIR/Testing/Temporary/CTestCostData.txt"
if [ ! -f "$COSTS" ]; then
  mkdir -p "$(dirname "$COSTS")"
  cp scripts/test-costs.txt "$COSTS"
fi
# The throwaway cluster goes into memory where there is room for it: a full
# run copies a template database (748 files, 13 MB) a few thousand times and
# drops each copy, and on tmpfs a copy and its drop take about a third less of
# the server's processor time than on ext4 (40 ms against 60). At most a few
# hundred MB are in use at once; all of it goes when the run ends. The tests'
# own temporary files go beside it (scripts/with-postgres.sh).
if [ -z "${KZ_TEST_PG_ROOT:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] \
  && [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -gt $((2 * 1024 * 1024)) ]; then
  export KZ_TEST_PG_ROOT=/dev/shm
fi
# The cluster keeps its password with one SCRAM round: each of the run's few
# thousand connections proves it in a fraction of the time.
export KZ_TEST_PG_QUICK_PROOF=1
# Two tests more than cores: many tests wait on PostgreSQL or a server of
# their own, so on a small machine the cores would otherwise idle (a sixth
# faster on two cores).
scripts/with-postgres.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${KZ_TEST_JOBS:-$((${KZ_JOBS:-$(nproc)} + 2))}" "$@"
