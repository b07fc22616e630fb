#!/usr/bin/env bash
# The tree under clang-format (.clang-format) and clang-tidy (.clang-tidy).
#
#   scripts/lint.sh               both checks
#   scripts/lint.sh format        clang-format only: lists the files it would change, with the diff
#   scripts/lint.sh format --fix  rewrites those files in place (clang-format -i)
#   scripts/lint.sh tidy          clang-tidy only, on every source file of build/compile_commands.json
#                                 (the test build's; BUILD_DIR names another), in parallel
#
# The files are the tracked C++ sources and headers (git ls-files). Exits 1
# when either check finds anything.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-deps.sh clang-format clang-tidy
what="${1:-all}"
fix="${2:-}"
build="${BUILD_DIR:-build}"

mapfile -t sources < <(git ls-files '*.cpp' '*.h')

check_format() {
  if [ "$fix" = "--fix" ]; then
    clang-format -i "${sources[@]}"
    return 0
  fi
  local changed=0 file
  for file in "${sources[@]}"; do
    if ! clang-format --dry-run --Werror "$file" 2>/dev/null; then
      changed=$((changed + 1))
      clang-format "$file" | diff -u --label "$file" --label "$file (clang-format)" "$file" - || true
    fi
  done
  if [ "$changed" -gt 0 ]; then
    echo "lint: clang-format would change ${changed} of ${#sources[@]} files (scripts/lint.sh format --fix)" >&2
    return 1
  fi
  echo "lint: clang-format: ${#sources[@]} files clean"
}

check_tidy() {
  if [ ! -f "$build/compile_commands.json" ]; then
    echo "lint: no $build/compile_commands.json; build first (./scripts/test.sh)" >&2
    return 1
  fi
  # Only the tree's own files: the compile database may hold generated ones.
  local pattern
  pattern="^$(pwd)/($(printf '%s\n' "${sources[@]}" | grep '\.cpp$' | cut -d/ -f1 | sort -u | paste -sd'|'))/"
  if ! run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$pattern" >"$build/clang-tidy.log" 2>&1; then
    # Each finding once (a header's comes from every file that includes it),
    # without the colours run-clang-tidy asks for.
    sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E '(warning|error): ' | sort -u >&2 ||
      cat "$build/clang-tidy.log" >&2
    echo "lint: clang-tidy found the above (whole output in $build/clang-tidy.log)" >&2
    return 1
  fi
  echo "lint: clang-tidy: clean"
}

status=0
case "$what" in
  all) check_format || status=1; check_tidy || status=1 ;;
  format) check_format || status=1 ;;
  tidy) check_tidy || status=1 ;;
  *) echo "usage: scripts/lint.sh [format [--fix] | tidy]" >&2; exit 2 ;;
esac
exit "$status"
