#!/usr/bin/env bash
# Builds askwrite and starts it in run/, a working directory of its own:
# the program keeps ASKWRITE.CFG and writes its files in the current directory.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target askwrite
mkdir -p run
cd run
exec ../build/askwrite
