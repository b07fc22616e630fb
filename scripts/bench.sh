#!/usr/bin/env bash
# The performance benchmark: terminal bytes and writes per key on a pty,
# start-up and peak memory against dialog, instructions per key under
# callgrind, and Save / .SVY load timings. Builds into build-bench/ and
# prints one table with the budgets. It measures; it never fails on a
# missed budget (the table says so), only when a measurement can't be made.
#
# BENCH_STARTUP_RUNS (default 15): start-up runs of each program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-deps.sh dialog valgrind libbenchmark-dev

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DASKWRITE_BENCH=ON -DASKWRITE_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null
bench="$build/bench"
runs="${BENCH_STARTUP_RUNS:-15}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Instructions: the whole key script less the baseline (title key and
# Quit), so start-up and exit don't count; Save and load collected inside
# their own functions only.
callgrind() {  # file, then the command
  local file="$1"
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out/$file" "$@" >/dev/null 2>"$out/$file.log" ||
    { cat "$out/$file.log" >&2; exit 1; }
  awk '/^totals:/ {print $2}' "$out/$file"
}
full_ir=$(callgrind full "$bench/askwrite_bench_headless" keys full)
base_ir=$(callgrind base "$bench/askwrite_bench_headless" keys baseline)
save_ir=$(callgrind save --collect-atstart=no '--toggle-collect=BenchSaveOnce*' \
  "$bench/askwrite_bench_headless" save 20)
load_ir=$(callgrind load --collect-atstart=no '--toggle-collect=BenchLoadOnce*' \
  "$bench/askwrite_bench_headless" load 20)

"$bench/askwrite_bench_headless" frames >"$out/frames"
"$bench/askwrite_bench_pty" run "$build/askwrite" >"$out/pty"
"$bench/askwrite_bench_pty" repaint "$build/askwrite" >>"$out/pty"
"$bench/askwrite_bench_pty" startup "$build/askwrite" "$runs" >"$out/startup"
"$bench/askwrite_bench_files" --benchmark_min_time=0.5 --benchmark_format=csv \
  2>/dev/null >"$out/files"

cat "$out/frames" "$out/pty" "$out/startup" >"$out/all"
{
  echo "full_ir $full_ir"
  echo "base_ir $base_ir"
  echo "save_ir $save_ir"
  echo "load_ir $load_ir"
  # Google Benchmark's CSV: name,iterations,real_time,cpu_time,time_unit,...
  awk -F, '$1 ~ /BM_SaveFullQuestionnaire/ {print "save_us", $3} $1 ~ /BM_LoadDefinition/ {print "load_us", $3}' \
    "$out/files"
} >>"$out/all"

awk '
  { v[$1] = $2 }
  function row(name, value, budget, ratio, verdict) {
    printf "%-40s %14s %18s %8s  %s\n", name, value, budget, ratio, verdict
  }
  function ok(pass) { return pass ? "met" : "MISSED" }
  END {
    keys = v["keys"]
    ir = (v["full_ir"] - v["base_ir"]) / (keys - 3)
    printf "Askwrite benchmark: %d keys, 80x25 pty, TERM=xterm-256color\n\n", keys
    printf "%-40s %14s %18s %8s  %s\n", "measure", "value", "budget", "ratio", ""
    r = v["bytes_mean"] / v["bound_mean"]
    row("bytes per key, mean", sprintf("%.1f", v["bytes_mean"]), "<= 1.5 x bound", sprintf("%.2f", r), ok(r <= 1.5))
    row("bytes per key, p95", v["bytes_p95"], "", "", "")
    row("lower bound per key, mean (headless)", sprintf("%.1f", v["bound_mean"]), "", "", "")
    row("lower bound per key, p95", v["bound_p95"], "", "", "")
    r = v["repaint_bytes"] / v["bytes_mean"]
    row("full repaint, bytes", v["repaint_bytes"], ">= 20 x per key", sprintf("%.1f", r), ok(r >= 20))
    row("full repaint, lower bound", v["repaint_bound"], "", "", "")
    row("full repaint, write calls", v["repaint_writes"], "", "", "")
    row("write calls per key, mean", sprintf("%.3f", v["writes_mean"]), "<= 1", sprintf("%.2f", v["writes_mean"]), ok(v["writes_mean"] <= 1))
    row("write calls per key, p95 / max", v["writes_p95"] " / " v["writes_max"], "", "", "")
    row("frames presented per key read", sprintf("%.3f", v["presents_per_key"]), "<= 1", sprintf("%.2f", v["presents_per_key"]), ok(v["presents_per_key"] <= 1))
    r = v["askwrite_startup_ms"] / v["dialog_startup_ms"]
    row("start-up to title frame, ms (median)", v["askwrite_startup_ms"], "<= 1.0 x dialog", sprintf("%.2f", r), ok(r <= 1.0))
    row("dialog --msgbox to first frame, ms", v["dialog_startup_ms"], "", "", "")
    row("start-up and Quit, ms (median)", v["askwrite_quit_run_ms"], "", "", "")
    row("dialog --msgbox and Enter, ms", v["dialog_quit_run_ms"], "", "", "")
    row("whole key script on the pty, ms", v["run_ms"], "", "", "")
    r = v["peak_rss_kb"] / v["dialog_peak_rss_kb"]
    row("peak RSS over the key script, KB", v["peak_rss_kb"], "<= 1.2 x dialog", sprintf("%.2f", r), ok(r <= 1.2))
    row("peak RSS, start-up and Quit, KB", v["askwrite_peak_rss_kb"], "", "", "")
    row("dialog peak RSS, KB", v["dialog_peak_rss_kb"], "", "", "")
    row("instructions per key (callgrind)", sprintf("%.0f", ir), "<= 100000", sprintf("%.3f", ir / 100000), ok(ir <= 100000))
    row("Save, full 20 slots: instructions", sprintf("%.0f", v["save_ir"] / 20), "", "", "")
    row("Save, full 20 slots: us (wall)", sprintf("%.0f", v["save_us"]), "", "", "")
    row(".SVY load: instructions", sprintf("%.0f", v["load_ir"] / 20), "", "", "")
    row(".SVY load: us (wall)", sprintf("%.2f", v["load_us"]), "", "", "")
  }' "$out/all"
