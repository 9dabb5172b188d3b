#!/bin/sh
# Seeds for the fuzz targets: the listings MpasmWin writes for our example programs, and the
# listings of the golden pairs (passes/golden), each whole and cut into slices that fit the
# fuzzers' input limit (4 KiB, see scripts/ci-fuzz.sh): the page heading, twenty program lines
# and the symbol table with the assembler's summary. big_program is left out: an input that
# long would slow every execution of the fuzzers.
# Usage: make_seeds.sh MPASMWIN SOURCE_DIR OUTPUT_DIR
set -eu

# slice LISTING PREFIX: writes PREFIX-0.LST, PREFIX-1.LST, ...
slice() {
  awk -v prefix="$2" '
    NR <= 6 { heading = heading $0 "\n"; next }
    /^SYMBOL TABLE/ { part = "table" }
    part == "table" && /^MEMORY USAGE MAP/ { part = "summary" }
    part == "table" { table = table $0 "\n"; next }
    part == "summary" { if (/^(MEMORY USAGE MAP|Errors|Warnings|Messages)/) table = table $0 "\n"; next }
    { program[count++] = $0 }
    END {
      for (first = 0; first < count; first += 20) {
        file = prefix "-" first / 20 ".LST"
        printf "%s", heading > file
        for (i = first; i < count && i < first + 20; i++) print program[i] > file
        printf "%s", table > file
        close(file)
      }
    }' "$1"
}
mpasmwin=$1
source_dir=$2
out=$3
work=$out.work
rm -rf "$out" "$work"
mkdir -p "$out" "$work"
for source in "$source_dir"/examples/*.S; do
  name=$(basename "$source" .S)
  case $name in big_program*) continue ;; esac
  cp "$source" "$work/$name.S"
  "$mpasmwin" /e+ /l+ /x- /w2 /c- /m+ /q "$work/$name.S" >/dev/null
  cp "$work/$name.LST" "$out/$name.LST"
done
cp "$source_dir"/passes/golden/*.LST "$out/"
for listing in "$out"/*.LST; do
  slice "$listing" "${listing%.LST}-slice"
done
rm -rf "$work"
