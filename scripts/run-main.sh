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

# The host's work: saving through the module with the save parameters as options.
channel=examples/channel
sizes() {
  for file in "$@"; do
    printf '  %-40s %8d bytes, %3d sub-files\n' "${file#"$demo"/}" "$(stat -c %s "$file")" \
      "$("$spctool" info "$file" | sed -n 's/^ *fnsub *//p')"
  done
}
echo
echo "== spctool save-channel: sample, white reference and dark of one channel, one file per role,"
echo "   the sample dark-corrected as reflectance against the white reference"
"$spctool" save-channel --sample $channel/sample.json --reference $channel/white-reference.json \
  --dark $channel/dark.json --y reflectance --dark-correct-sample --dark-correct-reference \
  --folder "$demo/channel" --name flour --custom "channel 1, wheat flour"
sizes "$demo"/channel/*_flour.spc
echo
echo "== spctool save-channel --one-file: the same channel as sub-files 0 to 2 of one file (the sub-files"
echo "   of a file share their Y unit, so the sample stays in counts)"
"$spctool" save-channel --sample $channel/sample.json --reference $channel/white-reference.json \
  --dark $channel/dark.json --one-file --folder "$demo/channel" --name flour-channel
sizes "$demo/channel/flour-channel.spc"
echo
echo "== spctool save --append --max-size 5000 (taken as the smallest limit, 100000 bytes): 600 saves of the"
echo "   example spectrum fill a file and roll over to the next running index (paths written, with counts)"
inputs=()
for _ in $(seq 600); do inputs+=(examples/spectrum.json); done
"$spctool" save --folder "$demo/series" --name series --append --max-size 5000 "${inputs[@]}" | uniq -c
echo
echo "== the files made, with their sizes and sub-file counts"
sizes "$demo"/series/*.spc
ls "$demo/series"
echo
echo "== spctool load-all --summary: the one-file channel and the first file of the series read back"
"$spctool" load-all --summary "$demo/channel/flour-channel.spc"
"$spctool" load-all --summary "$demo/series/series.spc" | tail -n 3
