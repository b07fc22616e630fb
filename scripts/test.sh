#!/usr/bin/env bash
# Builds askwrite with its tests and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-deps.sh --tests
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DASKWRITE_TESTS=ON -DASKWRITE_WERROR="$werror" >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
