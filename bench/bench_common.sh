# shellcheck shell=bash
# Sourced by the shell benchmarks: their start in a scratch directory, wall
# time and peak memory of a command, and the awk function that prints a row
# in the benchmark table's columns.

# bench_enter NAME PROGRAM: sets askwrite to the program's full path, checks
# it runs, installs /usr/bin/time when missing, and moves into a scratch
# directory removed on exit. Run from the source tree's top.
bench_enter() {
  askwrite="$(realpath "$2")"
  [ -x "$askwrite" ] || { echo "$1: no program at $askwrite" >&2; exit 1; }
  [ -x /usr/bin/time ] || ./scripts/ensure-deps.sh time >&2
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
}

now_ns() { date +%s%N; }

# counted CAPACITY TEXT FILL: a counted text as the definition file stores
# it, its unused bytes FILL (a printf escape).
counted() {
  local cap="$1" text="$2" fill="$3" i
  printf "\\$(printf %03o "${#text}")%s" "$text"
  for ((i = ${#text}; i < cap; i++)); do printf "$fill"; done
}

median_ms() {  # runs, command...: the command's median wall time over the runs, in ms
  local runs="$1" times=() start i
  shift
  for ((i = 0; i < runs; i++)); do
    start=$(now_ns)
    "$@" >/dev/null
    times+=($(($(now_ns) - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v r="$runs" '{t[NR] = $1} END {printf "%.1f", t[int((r + 1) / 2)] / 1e6}'
}

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

# Put in front of an awk program that calls row(name, value, budget, ratio, verdict).
# shellcheck disable=SC2034  # used by the scripts that source this
bench_row_awk='
  function row(name, value, budget, ratio, verdict) {
    printf "%-58s %12s %16s %8s  %s\n", name, value, budget, ratio, verdict
  }'
