#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds spctool and the plug-in, and runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
cmake --preset release
cmake --build --preset release --target spctool quilletspc
spctool=build/release/tools/spctool/spctool

echo "== spctool plugins: the module loaded as a host loads it"
"$spctool" plugins
