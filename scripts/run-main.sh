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

demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
echo
echo "== spctool write: the example spectrum examples/spectrum.json as a new SPC file"
"$spctool" write --timestamp 2024-03-05_14-07-00-000 --custom "demonstration" examples/spectrum.json "$demo/example.spc"
echo
echo "== spctool info: the records of that file"
"$spctool" info "$demo/example.spc"
echo
echo "== spctool load: the spectrum read back from the file's binary log, as CSV (first lines)"
"$spctool" load --csv "$demo/example.spc" | sed -n 1,6p
echo
echo "== spctool load-all --summary: every sub-file read back from the file's SPC data and log text"
"$spctool" load-all --summary "$demo/example.spc"
