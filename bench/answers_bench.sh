#!/usr/bin/env bash
# The answer file as CSV at a busy board's size: askwrite --answers on a file
# of ANSWERS_CALLERS callers (default 100000) of a ten-question
# questionnaire, against wc -l on the same file in the same run (median of
# ANSWERS_RUNS runs each, default 5), and the peak memory at a tenth of the
# callers and at all of them, which stays flat when the file is read as a
# stream. Prints rows in the benchmark table's columns; measures only.
#
# Usage: bench/answers_bench.sh [ASKWRITE]   (default build/askwrite)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_common.sh
callers="${ANSWERS_CALLERS:-100000}"
runs="${ANSWERS_RUNS:-5}"
bench_enter answers_bench "${1:-build/askwrite}"

{
  counted 13 BENCH '\000'
  printf '\013\007\004'                          # the three colours
  for h in 1 2 3; do counted 61 "" .; done       # headers
  for q in $(seq 1 20); do
    if [ "$q" -le 10 ]; then counted 55 "Question number $q?" .; else counted 55 "" .; fi
  done
  for q in $(seq 1 20); do
    if [ "$q" -le 10 ]; then counted 20 "Answer $q" .; else counted 20 "" .; fi
  done
  for q in $(seq 1 20); do
    if [ "$q" -le 10 ]; then counted 2 30 .; else counted 2 "" .; fi
  done
  printf '\000\000'                              # security
  for f in $(seq 1 32); do printf '\000'; done  # flags
  counted 1 N '\000'
} >BENCH.SVY
size=$(stat -c %s BENCH.SVY)
[ "$size" -eq 1839 ] || { echo "answers_bench: BENCH.SVY is $size bytes" >&2; exit 1; }

# Entries as the board writes them with justified labels: the completion
# line, then "<label right-aligned to 20> <answer>" per question, CR LF.
generate() {
  awk -v n="$1" 'BEGIN {
    for (c = 1; c <= n; c++) {
      printf "*** Caller %d completed questionnaire at %02d:%02d on 12-%02d-26 ***\r\n", c, c % 24, c % 60, c % 28 + 1
      for (q = 1; q <= 10; q++) printf "%20s %s %d, answer to %d\r\n", "Answer " q, "Caller", c, q
    }
  }'
}
generate "$callers" >BENCH.ASW
generate "$((callers / 10))" >TENTH.ASW

rows=$("$askwrite" --answers BENCH.SVY BENCH.ASW 2>reports | wc -l)
[ "$rows" -eq $((callers + 1)) ] || { echo "answers_bench: $rows CSV rows for $callers callers" >&2; exit 1; }
[ ! -s reports ] || { echo "answers_bench: reports:" >&2; head reports >&2; exit 1; }

wc_ms=$(median_ms "$runs" wc -l BENCH.ASW)
csv_ms=$(median_ms "$runs" "$askwrite" --answers BENCH.SVY BENCH.ASW)
tenth_kb=$(peak_kb "$askwrite" --answers BENCH.SVY TENTH.ASW)
full_kb=$(peak_kb "$askwrite" --answers BENCH.SVY BENCH.ASW)
mb=$(awk -v b="$(stat -c %s BENCH.ASW)" 'BEGIN {printf "%.1f", b / 1048576}')

awk -v callers="$callers" -v mb="$mb" -v wc="$wc_ms" -v csv="$csv_ms" -v tenth="$tenth_kb" -v full="$full_kb" "$bench_row_awk"'
  BEGIN {
    r = csv / wc
    row(sprintf("--answers, %d callers (%s MB), ms", callers, mb), csv, "<= 10 x wc -l", sprintf("%.2f", r), r <= 10 ? "met" : "MISSED")
    row("wc -l on the same file, ms", wc, "", "", "")
    r = full / tenth
    row("--answers peak RSS, all callers, KB", full, "flat", sprintf("%.2f", r), r <= 1.1 ? "met" : "MISSED")
    row("--answers peak RSS, a tenth, KB", tenth, "", "", "")
  }'
