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
# Two tests more than cores: many tests wait on PostgreSQL or a server of
# their own, so on a small machine the cores would otherwise idle (a sixth
# faster on two cores).
scripts/with-postgres.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${KZ_TEST_JOBS:-$((${KZ_JOBS:-$(nproc)} + 2))}" "$@"
