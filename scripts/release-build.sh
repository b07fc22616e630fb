#!/usr/bin/env bash
# Builds the Release configuration (the package's: -O3, fortified and
# hardened) with the tests, under g++ with every warning an error. Some of
# the optimiser's warnings (-Wrestrict, -Wstringop-*) come only from the
# inlining of -O3, so the RelWithDebInfo test build alone would not see
# them.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-deps.sh --tests
CXX=g++ cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DASKWRITE_TESTS=ON -DASKWRITE_WERROR=ON >/dev/null
cmake --build build-release
