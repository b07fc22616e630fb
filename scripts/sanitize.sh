#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
# The library's bounds checks are on too: a cell written outside the 80 x 25
# grid stays inside the grid's memory, where only they see it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-deps.sh --tests
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DASKWRITE_SANITIZE=ON -DASKWRITE_TESTS=ON \
  -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS >/dev/null
cmake --build build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
