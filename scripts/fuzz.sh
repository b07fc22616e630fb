#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 60) from its committed seed corpus. The library's
# bounds checks are on, so a cell written outside the 80 x 25 grid aborts.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-deps.sh clang libclang-rt-14-dev
seconds="${FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DASKWRITE_FUZZ=ON -DASKWRITE_TESTS=OFF -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS >/dev/null
cmake --build build-fuzz
status=0
# The targets work in scratch directories under TMPDIR; a memory file system
# keeps Save's flushes to disk cheap.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
mkdir -p build-fuzz/artifacts
for target in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="${target##*/fuzz_}"
  work="$(mktemp -d)"
  cp -r "tests/fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "== fuzz_$name for ${seconds}s"
  # The targets change directory, so crash inputs go to an absolute place.
  if ! "$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$PWD/build-fuzz/artifacts/$name-" -print_final_stats=1 "$work" 2>"$work.log"; then
    status=1
    tail -n 60 "$work.log"
    echo "fuzz_$name: failing input kept in build-fuzz/artifacts/"
  fi
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work.log" | sed "s/^/fuzz_$name: /" || true
  echo "fuzz_$name: corpus $(ls "$work" | wc -l) inputs"
  rm -rf "$work" "$work.log"
done
exit "$status"
