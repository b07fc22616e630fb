#!/usr/bin/env bash
# The performance benchmark: the real program on a pty (terminal bytes per
# key against each key's own lower bound, typed characters under three
# TERMs, write calls per frame and wake-ups while idle under strace,
# instructions per key under callgrind), start-up and peak memory against
# dialog in paired rounds, Save / .SVY load timings, and --script -d's cost
# a file at 100, 1,000 and 10,000 files against a plain fsync-and-rename loop. Builds into
# build-bench/ and prints one table: each budget row gives the value, the
# budget, their ratio and met or MISSED. It measures; it never fails on a
# missed budget, only when a measurement can't be made. Not a ctest test.
#
# BENCH_STARTUP_ROUNDS (default and least 31): paired start-up rounds.
# BENCH_IDLE_SECONDS (default 5): how long the idle program is watched.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-deps.sh dialog valgrind strace libbenchmark-dev

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DASKWRITE_BENCH=ON -DASKWRITE_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null
bench="$build/bench"
askwrite="$PWD/$build/askwrite"
rounds="${BENCH_STARTUP_ROUNDS:-31}"
[ "$rounds" -ge 31 ] 2>/dev/null || rounds=31
idle="${BENCH_IDLE_SECONDS:-5}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Instructions of the real program on the pty: the whole key script less a
# start-up and Quit run, so that start-up and exit don't count per key.
callgrind_pty() {  # file, mode
  "$bench/askwrite_bench_pty" "$2" -- valgrind --tool=callgrind --callgrind-out-file="$out/$1" \
    "$askwrite" >/dev/null 2>"$out/$1.log" || { cat "$out/$1.log" >&2; exit 1; }
  awk '/^totals:/ {print $2}' "$out/$1"
}
# The headless backend's figure for the same script: what the screens
# themselves cost.
callgrind() {  # file, then the command
  local file="$1"
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out/$file" "$@" >/dev/null 2>"$out/$file.log" ||
    { cat "$out/$file.log" >&2; exit 1; }
  awk '/^totals:/ {print $2}' "$out/$file"
}

pty_full_ir=$(callgrind_pty pty_full run)
pty_base_ir=$(callgrind_pty pty_base baseline)
full_ir=$(callgrind full "$bench/askwrite_bench_headless" keys full)
base_ir=$(callgrind base "$bench/askwrite_bench_headless" keys baseline)
save_ir=$(callgrind save --collect-atstart=no '--toggle-collect=BenchSaveOnce*' \
  "$bench/askwrite_bench_headless" save 20)
load_ir=$(callgrind load --collect-atstart=no '--toggle-collect=BenchLoadOnce*' \
  "$bench/askwrite_bench_headless" load 20)

"$bench/askwrite_bench_headless" frames >"$out/frames"
"$bench/askwrite_bench_pty" run -- "$askwrite" >"$out/pty"
for term in xterm tmux-256color; do
  "$bench/askwrite_bench_pty" run --term "$term" -- "$askwrite" | sed "s/^/${term}_/" >>"$out/pty"
done
"$bench/askwrite_bench_pty" repaint -- "$askwrite" >>"$out/pty"
# A full repaint per TERM, without an answer to the version query (no REP)
# and as a terminal that answers as xterm does (REP for every glyph).
repaint_terms="xterm-256color xterm tmux-256color screen-256color rxvt-unicode-256color"
for term in $repaint_terms; do
  for known in none xterm; do
    answer=()
    [ "$known" = xterm ] && answer=(--answer-version "XTerm(390)")
    "$bench/askwrite_bench_pty" repaint --term "$term" "${answer[@]}" -- "$askwrite" |
      sed "s/^/repaint_${known}_${term}_/" >>"$out/pty"
  done
done
# Write calls to the terminal, counted under strace (runs of their own).
"$bench/askwrite_bench_pty" run --count-writes -- "$askwrite" >>"$out/pty"
"$bench/askwrite_bench_pty" repaint --count-writes -- "$askwrite" >>"$out/pty"
"$bench/askwrite_bench_pty" idle "$idle" -- "$askwrite" >>"$out/pty"
# Save seen on the terminal: the saving window, the echo, the exit screen.
"$bench/askwrite_bench_pty" save -- "$askwrite" >>"$out/pty"
"$bench/askwrite_bench_pty" startup "$rounds" -- "$askwrite" >"$out/startup"
"$bench/askwrite_bench_files" --benchmark_min_time=0.5 --benchmark_format=csv \
  2>/dev/null >"$out/files"
"$bench/askwrite_bench_script_dir" "$askwrite" 100 1000 10000 100000 >"$out/script_dir"

cat "$out/frames" "$out/pty" "$out/startup" "$out/script_dir" >"$out/all"
{
  echo "pty_full_ir $pty_full_ir"
  echo "pty_base_ir $pty_base_ir"
  echo "full_ir $full_ir"
  echo "base_ir $base_ir"
  echo "save_ir $save_ir"
  echo "load_ir $load_ir"
  # Google Benchmark's CSV: name,iterations,real_time,cpu_time,time_unit,...
  awk -F, '$1 ~ /BM_SaveFullQuestionnaire/ {print "save_us", $3} $1 ~ /BM_LoadDefinition/ {print "load_us", $3}' \
    "$out/files"
} >>"$out/all"

awk -v repaint_terms="$repaint_terms" '
  { v[$1] = $2 }
  function row(name, value, budget, ratio, verdict) {
    printf "%-58s %12s %16s %8s  %s\n", name, value, budget, ratio, verdict
  }
  function ok(pass) { return pass ? "met" : "MISSED" }
  # A budget row: at most (or, with atleast, at least) the budget.
  function atmost(name, value, budget, fmt) {
    row(name, sprintf(fmt, value), "<= " budget, budget == 0 ? "-" : sprintf("%.2f", value / budget), ok(value <= budget))
  }
  END {
    keys = v["keys"]
    printf "Askwrite benchmark: %d keys, 80x25 pty, TERM=xterm-256color unless named\n\n", keys
    printf "%-58s %12s %16s %8s  %s\n", "measure", "value", "budget", "ratio", ""

    atmost("typed character in a field, bytes (median), xterm-256color", v["typed_bytes_median"], 2, "%.1f")
    atmost("typed character in a field, bytes (median), xterm", v["xterm_typed_bytes_median"], 2, "%.1f")
    atmost("typed character in a field, bytes (median), tmux-256color", v["tmux-256color_typed_bytes_median"], 2, "%.1f")
    row("  typed characters: keys, p95 bytes", v["typed_keys"] " / " v["typed_bytes_p95"], "", "", "")
    row("  typed characters: bytes / own bound, median", sprintf("%.2f", v["typed_ratio_median"]), "", "", "")
    atmost("per-key bytes / own lower bound, median", v["ratio_median"], 1.1, "%.2f")
    atmost("per-key bytes / own lower bound, p95", v["ratio_p95"], 1.5, "%.2f")
    row("  per-key bytes / own lower bound, max", sprintf("%.2f", v["ratio_max"]), "", "", "")
    row("  keys whose frame changes no cell (judged against 1 byte)", v["zero_bound_keys"], "", "", "")
    row("  bytes per key, median / p95", v["bytes_median"] " / " v["bytes_p95"], "", "", "")
    row("  lower bound per key, median / p95", v["bound_median"] " / " v["bound_p95"], "", "", "")
    row("  all keys: bytes / lower bound", v["bytes_total"] " / " v["bound_total"], "", sprintf("%.2f", v["bytes_total"] / v["bound_total"]), "")
    row("  title frame: bytes / lower bound", v["first_frame_bytes"] " / " v["first_frame_bound"], "", "", "")
    mean = v["bytes_total"] / keys
    r = v["repaint_bytes"] / mean
    row("full repaint, bytes", v["repaint_bytes"], ">= 20 x per key", sprintf("%.1f", r), ok(r >= 20))
    row("  full repaint, lower bound", v["repaint_bound"], "", "", "")
    n = split(repaint_terms, terms, " ")
    for (t = 1; t <= n; t++) {
      for (k = 1; k <= 2; k++) {
        known = k == 1 ? "none" : "xterm"
        p = "repaint_" known "_" terms[t] "_"
        label = sprintf("  full repaint / lower bound, %s, %s", terms[t], known == "none" ? "no answer" : "answers as xterm")
        row(label, v[p "repaint_bytes"] " / " v[p "repaint_bound"], v[p "repaint_rep"] ? "REP" : "no REP",
            sprintf("%.2f", v[p "repaint_bytes"] / v[p "repaint_bound"]), "")
      }
    }

    atmost(sprintf("write calls per presented frame (strace, %d frames)", v["frames_keys"]), v["writes_per_frame"], 1, "%.3f")
    atmost(sprintf("write calls per frame, the most of any key (key %d)", v["writes_per_frame_max_key"]), v["writes_per_frame_max"], 1, "%.2f")
    atmost("write calls for the title frame", v["writes_title"], 1, "%d")
    atmost("write calls for a full repaint", v["repaint_writes"], 1, "%d")
    atmost(sprintf("wake-ups per idle second (strace, %.0f s on the main menu)", v["idle_seconds"]), v["idle_wakeups_per_s"], 0, "%.2f")
    row("  system calls per idle second", sprintf("%.2f", v["idle_syscalls_per_s"]), "", "", "")

    ir = (v["pty_full_ir"] - v["pty_base_ir"]) / (keys - v["baseline_keys"])
    atmost("instructions per key, real program on the pty (callgrind)", ir, 50000, "%.0f")
    hir = (v["full_ir"] - v["base_ir"]) / (keys - v["baseline_keys"])
    atmost("instructions per key, headless backend (callgrind)", hir, 100000, "%.0f")

    atmost(sprintf("start-up to title frame / dialog, median of %d pair ratios", v["startup_rounds"]), v["startup_ratio_median"], 1.0, "%.3f")
    row("  pair ratios: quartiles", sprintf("%.3f - %.3f", v["startup_ratio_q1"], v["startup_ratio_q3"]), "", "", "")
    row("  pair ratios: least - most", sprintf("%.3f - %.3f", v["startup_ratio_min"], v["startup_ratio_max"]), "", "", "")
    row("  start-up to title frame, ms (median)", v["askwrite_startup_ms"], "", "", "")
    row("  dialog --msgbox to first frame, ms (median)", v["dialog_startup_ms"], "", "", "")
    row("  start-up and Quit / dialog and Enter, median pair ratio", sprintf("%.3f", v["quit_run_ratio_median"]), "", "", "")
    row("  whole key script on the pty, ms", v["run_ms"], "", "", "")
    atmost("peak RSS over the key script / dialog peak RSS", v["peak_rss_kb"] / v["dialog_peak_rss_kb"], 1.0, "%.3f")
    row("  peak RSS over the key script, KB", v["peak_rss_kb"], "", "", "")
    row("  peak RSS, start-up and Quit, KB", v["askwrite_peak_rss_kb"], "", "", "")
    row("  dialog peak RSS, KB", v["dialog_peak_rss_kb"], "", "", "")

    row("Save, full 20 slots: instructions", sprintf("%.0f", v["save_ir"] / 20), "", "", "")
    row("Save, full 20 slots: us (wall)", sprintf("%.0f", v["save_us"]), "", "", "")
    atmost("Save on the pty, Enter to the exit screen: ms", v["save_pty_ms"], 50, "%.1f")
    row("  Save on the pty: bytes to the terminal", v["save_pty_bytes"], "", "", "")
    row(".SVY load: instructions", sprintf("%.0f", v["load_ir"] / 20), "", "", "")
    row(".SVY load: us (wall)", sprintf("%.2f", v["load_us"]), "", "", "")

    # --script -d over old targets, all or none through the journal, against
    # a plain write, fsync and rename loop: at most twice its cost a file,
    # and its peak memory flat in the number of files.
    split("100 1000 10000 100000", counts, " ")
    for (i = 1; i <= 4; ++i) {
      n = counts[i]
      per = v["script_dir_" n "_us_per_file"]
      floor_ = v["script_dir_" n "_floor_us_per_file"]
      atmost(sprintf("--script -d, %d files: us a file / 2 x the fsync-and-rename floor", n), per, 2 * floor_, "%.1f")
      row(sprintf("  --script -d, %d files: peak RSS, KB", n), v["script_dir_" n "_peak_kb"], "", "", "")
    }
    atmost("--script -d, 100000 files: peak RSS, KB", v["script_dir_100000_peak_kb"], 16384, "%d")
  }' "$out/all"

# The answer file as CSV at a busy board's size, in the same columns.
bench/answers_bench.sh "$askwrite"

# The answer report on a million callers (about 1.3 GB), in the same columns.
bench/report_bench.sh "$askwrite"

# --check on a 200 MB script, in the same columns.
bench/check_bench.sh "$askwrite"
