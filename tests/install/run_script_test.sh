#!/usr/bin/env bash
# scripts/run.sh in a scratch copy of the tree, its build steps and the
# program stubbed: it makes drive C: under run/, and every line it prints
# fits an 80-column terminal.
# Arguments: the source directory.
set -euo pipefail
source_dir="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/scripts" "$scratch/build" "$scratch/bin"
cp "$source_dir/scripts/run.sh" "$scratch/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$scratch/scripts/ensure-deps.sh"
printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/cmake"
# shellcheck disable=SC2016  # $PWD is the stub's, expanded when it runs
printf '#!/bin/sh\necho "program run in $PWD"\n' >"$scratch/build/askwrite"
chmod +x "$scratch/scripts/ensure-deps.sh" "$scratch/bin/cmake" "$scratch/build/askwrite"

status=0
fail() { echo "$*"; status=1; }
out=$(env -u ASKWRITE_DRIVE_C PATH="$scratch/bin:$PATH" "$scratch/scripts/run.sh" </dev/null)
[ -d "$scratch/run/C/RA/ASKWRITE" ] || fail "run.sh made no run/C/RA/ASKWRITE"
grep -qxF "program run in $scratch/run" <<<"$out" || fail "run.sh didn't start the program in run/: $out"
while IFS= read -r line; do
  [ "${#line}" -le 80 ] || fail "a line of ${#line} characters wraps on an 80-column terminal: $line"
done <<<"$(grep -v '^program run in ' <<<"$out")"
exit "$status"
