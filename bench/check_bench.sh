#!/usr/bin/env bash
# --check on a big script: askwrite --check on a script of CHECK_MB
# megabytes (default 200) made of the worked example's question blocks,
# against wc -l on the same file in the same run (median of CHECK_RUNS runs
# each, default 5), and the peak memory at a tenth of the size and at all
# of it, which stays flat when the script is read as a stream. Prints rows
# in the benchmark table's columns; measures only.
#
# Usage: bench/check_bench.sh [ASKWRITE]   (default build/askwrite)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_common.sh
mb="${CHECK_MB:-200}"
runs="${CHECK_RUNS:-5}"
example="$PWD/tests/data/worked_example.Q-A"
bench_enter check_bench "${1:-build/askwrite}"

# The opening and one question block of the worked example, the block
# repeated to the size, then Quit: a clean script of any length.
generate() {  # megabytes, file
  head -n 5 "$example" >"$2"
  sed -n 6,26p "$example" >block
  local size block_bytes
  block_bytes=$(stat -c %s block)
  for _ in $(seq 1 10); do cat block; done >block10
  size=$(( $1 * 1048576 / (block_bytes * 10) ))
  yes "$(cat block10)" 2>/dev/null | head -n $(( size * 210 )) >>"$2" || true
  printf 'Quit\r\n' >>"$2"
}
generate "$mb" BIG.Q-A
generate "$(( mb / 10 > 0 ? mb / 10 : 1 ))" TENTH.Q-A

# Clean of errors: the repeated block does pass EleBBS's 100 answer-file
# lines between Commits, which is a note for RemoteAccess.
findings=$("$askwrite" --check BIG.Q-A | grep -c ': error: ' || true)
[ "$findings" -eq 0 ] || { echo "check_bench: $findings errors on a clean script" >&2; exit 1; }

wc_ms=$(median_ms "$runs" wc -l BIG.Q-A)
check_ms=$(median_ms "$runs" "$askwrite" --check BIG.Q-A)
tenth_kb=$(peak_kb "$askwrite" --check TENTH.Q-A)
full_kb=$(peak_kb "$askwrite" --check BIG.Q-A)
size_mb=$(awk -v b="$(stat -c %s BIG.Q-A)" 'BEGIN {printf "%.1f", b / 1048576}')

awk -v mb="$size_mb" -v wc="$wc_ms" -v check="$check_ms" -v tenth="$tenth_kb" -v full="$full_kb" "$bench_row_awk"'
  BEGIN {
    row(sprintf("--check, %s MB script, ms", mb), check, "", sprintf("%.1f", check / wc), "x wc -l")
    row("wc -l on the same file, ms", wc, "", "", "")
    row(sprintf("  --check reads MB/s"), sprintf("%.0f", mb / (check / 1000)), "", "", "")
    row("--check peak RSS, whole script, KB", full, "<= 16384", sprintf("%.2f", full / 16384), full <= 16384 ? "met" : "MISSED")
    r = full / tenth
    row("--check peak RSS, a tenth, KB", tenth, "flat", sprintf("%.2f", r), r <= 1.1 ? "met" : "MISSED")
  }'
