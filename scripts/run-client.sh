#!/usr/bin/env bash
# Builds KzClient and starts it on the embedded default database (an SQLite file
# in its data folder, created on the first run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR="${KZ_BUILD_DIR:-build}"
if [ -x "$BUILD_DIR/client/KzClient" ]; then
  exec "$BUILD_DIR/client/KzClient" "$@"
fi
echo "KzClient is not built yet: the foundation libraries and their tests are in place;"
echo "run 'bash scripts/test.sh' to exercise them."
