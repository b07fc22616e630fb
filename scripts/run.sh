#!/usr/bin/env bash
# Builds askwrite and starts it in run/, a working directory of its own:
# the program keeps ASKWRITE.CFG and writes its files in the current
# directory. Drive C: is run/C unless ASKWRITE_DRIVE_C is already set, with
# the default directories C:\RA\ and C:\RA\ASKWRITE\ in it, so the first
# Save lands in run/C/RA/ and run/C/RA/ASKWRITE/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-deps.sh
# The tests need packages that running doesn't; a build directory set up
# by ./scripts/test.sh keeps its tests.
tests=OFF
if ./scripts/ensure-deps.sh --have-tests; then tests=ON; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DASKWRITE_TESTS="$tests" >/dev/null
cmake --build build --target askwrite
mkdir -p run
cd run
if [ -n "${ASKWRITE_DRIVE_C:-}" ]; then
  echo "askwrite: drive C: is $ASKWRITE_DRIVE_C (ASKWRITE_DRIVE_C was already set)"
else
  mkdir -p C/RA/ASKWRITE
  export ASKWRITE_DRIVE_C="$PWD/C"
  echo "askwrite: drive C: is run/C, so C:\\RA\\ is run/C/RA/"
  echo "          and C:\\RA\\ASKWRITE\\ is run/C/RA/ASKWRITE/"
fi
exec ../build/askwrite
