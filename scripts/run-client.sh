#!/usr/bin/env bash
# Builds KzClient and starts it on the embedded default database (an SQLite file
# in its data folder, created on the first run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only the two programs: the tests and benchmarks are built by scripts/test.sh.
KZ_BUILD_TARGETS="KzClient KzAppServer" scripts/build.sh
BUILD_DIR="${KZ_BUILD_DIR:-build}"
exec "$BUILD_DIR/client/KzClient" "$@"
