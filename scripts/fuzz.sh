#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 60) from its committed seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-deps.sh clang libclang-rt-14-dev
seconds="${FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DASKWRITE_FUZZ=ON -DASKWRITE_TESTS=OFF >/dev/null
cmake --build build-fuzz
status=0
for target in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="${target##*/fuzz_}"
  work="$(mktemp -d)"
  cp -r "tests/fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "== fuzz_$name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$work" 2>"$work.log"; then
    status=1
    tail -n 60 "$work.log"
  fi
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work.log" | sed "s/^/fuzz_$name: /" || true
  echo "fuzz_$name: corpus $(ls "$work" | wc -l) inputs"
  rm -rf "$work" "$work.log"
done
exit "$status"
