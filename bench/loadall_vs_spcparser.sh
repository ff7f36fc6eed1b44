#!/usr/bin/env bash
# Times `spctool load-all --summary` beside the independent reader spc-parser on the same generated file
# of 10,000 sub-files of 1024 points over a common X array (41 MB), best of three runs each, and prints
# the ratio. Needs a release build of spctool and spc-parser (scripts/install-dependencies.sh).
# Usage: bench/loadall_vs_spcparser.sh [SPCTOOL]
set -euo pipefail
cd "$(dirname "$0")/.."
spctool=${1:-build/release/tools/spctool/spctool}
modules=$PWD/tests/interop/node_modules
[ -x "$spctool" ] || { echo "no spctool at $spctool: build the release preset first" >&2; exit 1; }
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

best() {
  local best_time=
  for _ in 1 2 3; do
    local start end elapsed
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    elapsed=$(echo "$end - $start" | bc -l)
    if [ -z "$best_time" ] || [ "$(echo "$elapsed < $best_time" | bc -l)" = 1 ]; then
      best_time=$elapsed
    fi
  done
  echo "$best_time"
}

# spc-parser reads the file and parses it; nothing is printed, so its time is its reading alone.
ours=$(best "$spctool" load-all --summary "$file")
theirs=$(best env NODE_PATH="$modules" node -e \
  "require('spc-parser').parse(require('node:fs').readFileSync(process.argv[1]))" "$file")
printf 'file: %s bytes, 10000 sub-files x 1024 points\n' "$(stat -c %s "$file")"
printf 'spctool load-all --summary: %.3f s\n' "$ours"
printf 'spc-parser parse:           %.3f s\n' "$theirs"
printf 'ratio (spc-parser / spctool): %.2f\n' "$(echo "$theirs / $ours" | bc -l)"
