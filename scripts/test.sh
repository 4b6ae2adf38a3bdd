#!/usr/bin/env bash
# Installs what Clavio needs, builds it with its tests and runs them all.
# Extra arguments go to ctest (for example: -L storage).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build
cd build
ctest --output-on-failure -j2 "$@"
