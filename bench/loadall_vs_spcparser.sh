#!/usr/bin/env bash
# Times `spctool load-all --summary` beside its floor (bench_readfloor: the file read whole and every Y value
# widened to a double, with huge pages asked for the same way as the load asks for them) and beside the independent
# reader spc-parser, on the same generated file of 10,000 sub-files of 1024 points over a common X array
# (41 MB): best of three whole-process runs each, with the peak memory of that run (/usr/bin/time -v).
# Prints the ratios. Needs a release build of spctool and the benchmarks, and spc-parser
# (scripts/install-dependencies.sh).
# Usage: bench/loadall_vs_spcparser.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
spctool=$build/tools/spctool/spctool
floor=$build/bench/tools/spctool/bench_readfloor
modules=$PWD/tests/interop/node_modules
[ -x "$spctool" ] || { echo "no spctool at $spctool: build the release preset first" >&2; exit 1; }
[ -x "$floor" ] || { echo "no bench_readfloor at $floor: build the release preset first" >&2; exit 1; }
[ -d "$modules/spc-parser" ] || { echo "spc-parser is not installed: run scripts/install-dependencies.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/large.spc

# The file: main header, the X array, then each sub-file's header and Y values; no log block.
node - "$file" <<'EOF'
const fs = require('node:fs');
const subfiles = 10000;
const points = 1024;
const header = Buffer.alloc(512);
header.writeUInt8(0x80 | 0x04 | 0x10, 0); // TXVALS | TMULTI | TORDRD
header.writeUInt8(0x4B, 1);
header.writeInt8(-128, 3);
header.writeUInt32LE(points, 4);
header.writeUInt32LE(subfiles, 24);
header.writeUInt8(3, 28); // nanometres
header.writeUInt8(4, 29); // counts
header.writeUInt32LE(0x7E832B87, 32);
const x = Buffer.alloc(4 * points);
for (let i = 0; i < points; i++) x.writeFloatLE(850 + 0.78125 * i, 4 * i);
const subfile = Buffer.alloc(32 + 4 * points);
const parts = [header, x];
for (let s = 0; s < subfiles; s++) {
  const b = Buffer.from(subfile);
  b.writeInt8(-128, 1);
  b.writeUInt16LE(s, 2);
  b.writeFloatLE(s, 4);
  b.writeFloatLE(s, 8);
  for (let i = 0; i < points; i++) b.writeFloatLE(1000 + 500 * Math.sin((i + s) / 40), 32 + 4 * i);
  parts.push(b);
}
fs.writeFileSync(process.argv[2], Buffer.concat(parts));
EOF

# measure COMMAND...: best seconds and peak kB of three runs.
source bench/support/measure.sh

# spc-parser reads the file and parses it; nothing is printed, so its time is its reading alone.
read -r ours_s ours_kb < <(measure "$spctool" load-all --summary "$file")
read -r floor_s floor_kb < <(measure "$floor" "$file" 1024)
read -r theirs_s theirs_kb < <(measure env NODE_PATH="$modules" node -e \
  "require('spc-parser').parse(require('node:fs').readFileSync(process.argv[1]))" "$file")
y_kb=$((10000 * 1024 * 8 / 1024))
printf 'file: %s bytes, 10000 sub-files x 1024 points; Y as doubles %d kB\n' "$(stat -c %s "$file")" "$y_kb"
printf 'spctool load-all --summary:   %.3f s, peak %d kB\n' "$ours_s" "$ours_kb"
printf 'floor (read, widen):          %.3f s, peak %d kB\n' "$floor_s" "$floor_kb"
printf 'spc-parser parse:             %.3f s, peak %d kB\n' "$theirs_s" "$theirs_kb"
printf 'time ratio (load-all / floor):      %.2f\n' "$(echo "$ours_s / $floor_s" | bc -l)"
printf 'speed ratio (spc-parser / load-all): %.2f\n' "$(echo "$theirs_s / $ours_s" | bc -l)"
printf 'memory ratio (load-all peak / Y doubles): %.2f\n' "$(echo "$ours_kb / $y_kb" | bc -l)"
