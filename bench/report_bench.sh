#!/usr/bin/env bash
# The answer report at a busy board's size: askwrite --report on an answer
# file of REPORT_CALLERS callers (default 1000000, about 1.3 GB) of a
# twenty-question questionnaire, against wc -l on the same file (median of
# REPORT_RUNS runs each, default 3), and the peak memory at a tenth of the
# callers and at all of them. The answers mix what boards get: names all
# different (past the exact bound of free text), a few dozen cities, ages
# and years (numbers), ratings, yes and no, long comments of a few thousand
# kinds. Prints rows in the benchmark table's columns; measures only.
#
# Usage: bench/report_bench.sh [ASKWRITE]   (default build/askwrite)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_common.sh
callers="${REPORT_CALLERS:-1000000}"
runs="${REPORT_RUNS:-3}"
bench_enter report_bench "${1:-build/askwrite}"

{
  counted 13 REPORT '\000'
  printf '\013\007\004'
  for h in 1 2 3; do counted 61 "" .; done
  for q in $(seq 1 20); do counted 55 "Question number $q?" .; done
  for q in $(seq 1 20); do counted 20 "Answer $q" .; done
  for q in $(seq 1 20); do counted 2 60 .; done
  printf '\000\000'
  for f in $(seq 1 32); do printf '\000'; done
  counted 1 N '\000'
} >REPORT.SVY
size=$(stat -c %s REPORT.SVY)
[ "$size" -eq 1839 ] || { echo "report_bench: REPORT.SVY is $size bytes" >&2; exit 1; }

generate() {
  awk -v n="$1" 'BEGIN {
    split("Springfield Shelbyville Ogdenville Capital_City North_Haverbrook Brockway Cypress_Creek Dunkilderry", city, " ")
    for (c = 1; c <= n; c++) {
      d = int(c * 365 / n)
      printf "*** Caller Number %d completed questionnaire at %02d:%02d on %02d-%02d-%02d ***\r\n", c, c % 24, c % 60, d % 12 + 1, d % 28 + 1, 26
      printf "%20s %s %d\r\n", "Answer 1", "Firstname Lastname", c
      printf "%20s %s\r\n", "Answer 2", city[c % 8 + 1]
      printf "%20s %d\r\n", "Answer 3", 18 + c % 60
      printf "%20s %d\r\n", "Answer 4", 1980 + c % 40
      printf "%20s %s\r\n", "Answer 5", (c % 3 ? "Yes" : "no")
      printf "%20s %d\r\n", "Answer 6", c % 5 + 1
      printf "%20s %s %d %s\r\n", "Answer 7", "A comment of some length about the board, its files, its doors and its sysop, kind", c % 5000, "of it"
      for (q = 8; q <= 20; q++) printf "%20s %s %d\r\n", "Answer " q, "an answer to the question, in more words, variant", (c * q) % 97
    }
  }'
}
generate "$callers" >REPORT.ASW
# The worst case for memory: every answer of every question different and
# as long as an answer gets, so each question's counters are all taken.
awk 'BEGIN {
  pad = sprintf("%230s", ""); gsub(/ /, "x", pad)
  for (c = 1; c <= 20000; c++) {
    printf "*** Caller %d completed questionnaire at 10:00 on 01-02-27 ***\r\n", c
    for (q = 1; q <= 20; q++) printf "%20s %s %d %d\r\n", "Answer " q, pad, c, q
  }
}' >WORST.ASW
generate "$((callers / 10))" >TENTH.ASW

"$askwrite" --report REPORT.SVY REPORT.ASW >report.txt 2>reports
[ ! -s reports ] || { echo "report_bench: reports:" >&2; head reports >&2; exit 1; }
grep -q "^REPORT: $callers callers" report.txt || { echo "report_bench: report says:" >&2; head -3 report.txt >&2; exit 1; }

wc_ms=$(median_ms "$runs" wc -l REPORT.ASW)
report_ms=$(median_ms "$runs" "$askwrite" --report REPORT.SVY REPORT.ASW)
html_ms=$(median_ms 1 "$askwrite" --report --format=html REPORT.SVY REPORT.ASW)
tenth_kb=$(peak_kb "$askwrite" --report REPORT.SVY TENTH.ASW)
full_kb=$(peak_kb "$askwrite" --report REPORT.SVY REPORT.ASW)
worst_kb=$(peak_kb "$askwrite" --report REPORT.SVY WORST.ASW)
mb=$(awk -v b="$(stat -c %s REPORT.ASW)" 'BEGIN {printf "%.1f", b / 1048576}')

awk -v callers="$callers" -v mb="$mb" -v wc="$wc_ms" -v rep="$report_ms" -v html="$html_ms" -v tenth="$tenth_kb" \
    -v full="$full_kb" -v worst="$worst_kb" "$bench_row_awk"'
  BEGIN {
    r = rep / wc
    row(sprintf("--report, %d callers (%s MB), ms", callers, mb), rep, "<= 10 x wc -l", sprintf("%.2f", r), r <= 10 ? "met" : "MISSED")
    row("--report --format=html, the same, ms", html, "", "", "")
    row("wc -l on the same file, ms", wc, "", "", "")
    row("--report peak RSS, all callers, KB", full, "< 32768", sprintf("%.2f", full / 32768), full < 32768 ? "met" : "MISSED")
    row("--report peak RSS, 20000 callers all different, KB", worst, "< 32768", sprintf("%.2f", worst / 32768), worst < 32768 ? "met" : "MISSED")
    r = full / tenth
    row("--report peak RSS, a tenth of the callers, KB", tenth, "flat", sprintf("%.2f", r), r <= 1.1 ? "met" : "MISSED")
  }'
