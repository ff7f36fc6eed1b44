#!/usr/bin/env bash
# Times `quilletspc.read` of a generated file of 10,000 sub-files of 1024 points over a common X array
# (41 MB) beside its floor, the same bytes read by numpy.fromfile and widened to float64, each a whole
# python3 process, best of three runs, with the peak memory (/usr/bin/time -v) of each and of the bare
# interpreter with numpy. Prints both ratios. Needs a release build (the python folder of the build).
# Usage: bench/python_read_vs_numpy.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
python=/usr/bin/python3
export PYTHONPATH=$PWD/$build/python
[ -d "$PYTHONPATH/quilletspc" ] || { echo "no quilletspc in $PYTHONPATH: build the release preset first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/large.spc

# The file: main header, the X array, then each sub-file's header and float Y values; no log block.
"$python" - "$file" <<'EOF_PY'
import struct, sys
import numpy as np
subfiles, points = 10000, 1024
header = bytearray(512)
struct.pack_into("<BBBbI", header, 0, 0x80 | 0x04 | 0x10, 0x4B, 0, -128, points)  # TXVALS|TMULTI|TORDRD
struct.pack_into("<IBBBBI", header, 24, subfiles, 3, 4, 0, 0, 0x7E832B87)  # nanometres, counts, a date
record = np.dtype([("flags", "u1"), ("exponent", "i1"), ("index", "<u2"), ("rest", "V28"), ("y", "<f4", points)])
body = np.zeros(subfiles, dtype=record)
body["exponent"] = -128
body["index"] = np.arange(subfiles)
body["y"] = 1000 + 500 * np.sin((np.arange(points)[None, :] + np.arange(subfiles)[:, None]) / 40)
with open(sys.argv[1], "wb") as out:
    out.write(header)
    out.write((850 + 0.78125 * np.arange(points)).astype("<f4").tobytes())
    body.tofile(out)
EOF_PY

ours="import sys, quilletspc; f = quilletspc.read(sys.argv[1]); assert len(f) == 10000"
floor="import sys, numpy as np
record = np.dtype([('head', 'V32'), ('y', '<f4', 1024)])
y = np.fromfile(sys.argv[1], dtype=record, offset=512 + 4 * 1024)['y'].astype(np.float64)
assert y.shape == (10000, 1024)"
bare="import numpy"

# measure COMMAND...: best seconds and peak kB of three runs.
source bench/support/measure.sh

read -r ours_s ours_kb < <(measure "$python" -c "$ours" "$file")
read -r floor_s floor_kb < <(measure "$python" -c "$floor" "$file")
read -r bare_s bare_kb < <(measure "$python" -c "$bare" "$file")
y_kb=$((10000 * 1024 * 8 / 1024))
printf 'file: %s bytes, 10000 sub-files x 1024 points; Y as doubles %d kB\n' "$(stat -c %s "$file")" "$y_kb"
printf 'quilletspc.read:              %.3f s, peak %d kB\n' "$ours_s" "$ours_kb"
printf 'numpy.fromfile + float64:     %.3f s, peak %d kB\n' "$floor_s" "$floor_kb"
printf 'python3 -c "import numpy":    %.3f s, peak %d kB\n' "$bare_s" "$bare_kb"
printf 'time ratio (read / floor):    %.2f\n' "$(echo "$ours_s / $floor_s" | bc -l)"
printf 'memory ratio (read peak / (Y doubles + interpreter)): %.2f\n' \
  "$(echo "$ours_kb / ($y_kb + $bare_kb)" | bc -l)"
