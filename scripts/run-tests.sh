#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the release preset and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
cmake --preset release
cmake --build --preset release
ctest --preset release -j "$(nproc)"
