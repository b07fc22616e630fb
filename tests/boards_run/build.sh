#!/bin/bash
# Builds the boards' own questionnaire interpreters from their public
# source, each inside the stubs of this folder (the board around the
# interpreter: the user, the caller's screen and keys, files).
#
#   tests/boards_run/build.sh OUTDIR [elebbs=SOURCE] [proboard=SOURCE]
#
# SOURCE is a git directory (a clone's .git, or a bare mirror) or a
# checked-out tree of mbek/elebbs or k5jat/ProBoard-2.16; the files are
# taken from its HEAD (or its tree). The source is never part of this
# project: the build copies the files it needs into OUTDIR. Gives
# OUTDIR/elebbs_question (fpc) and OUTDIR/pb_question (g++).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[[ $# -ge 1 ]] || { echo "usage: $0 OUTDIR [elebbs=SOURCE] [proboard=SOURCE]" >&2; exit 2; }
out=$1
shift
mkdir -p "$out"
out=$(cd "$out" && pwd)

# source_file SOURCE PATH: the file's bytes on standard output.
source_file() {
  if git --git-dir="$1" rev-parse --verify -q HEAD >/dev/null 2>&1; then
    git --git-dir="$1" show "HEAD:$2"
  elif [[ -f $1/$2 ]]; then
    cat "$1/$2"
  else
    echo "$0: $2 is not in $1" >&2
    return 1
  fi
}

build_elebbs() {
  local src=$out/elebbs-src
  rm -rf "$src" "$out/elebbs-units"
  mkdir -p "$src" "$out/elebbs-units"
  # The interpreter and the units of plain string, file and flag helpers it
  # uses; everything else of the board is a stub in elebbs/.
  local unit
  for unit in qasys question qacfg strunit cfgrec fileobj wordstr cases centrstr colors longstr strpath bitwise \
              flags flagstr unixdate stutils gendos debug_u; do
    source_file "$1" "elebbs/$unit.pas" >"$src/$unit.pas"
  done
  source_file "$1" elebbs/struct.250 >"$src/struct.250"
  source_file "$1" elebbs/baseinc/compiler.inc >"$src/compiler.inc"
  cp "$src/compiler.inc" "$src/COMPILER.INC"
  source_file "$1" apro/apdefine.inc >"$src/apdefine.inc"
  fpc -Mobjfpc -v0 -FE"$out/elebbs-units" -Fu"$here/elebbs" -Fu"$src" -Fi"$src" \
    "$here/elebbs/elebbs_question.pas" >"$out/elebbs-build.log" 2>&1 ||
    { cat "$out/elebbs-build.log" >&2; return 1; }
  mv "$out/elebbs-units/elebbs_question" "$out/elebbs_question"
}

build_proboard() {
  local src=$out/proboard-src
  rm -rf "$src"
  mkdir -p "$src"
  source_file "$1" CPP/PB/PROBOARD/QUESTION.CPP | awk -f "$here/case_blocks.awk" >"$src/QUESTION.CPP"
  g++ -std=gnu++17 -fpermissive -w -I"$here/proboard" -x c++ "$src/QUESTION.CPP" \
    -x c++ "$here/proboard/environment.cpp" -o "$out/pb_question"
}

for arg in "$@"; do
  case $arg in
    elebbs=*) build_elebbs "${arg#elebbs=}" ;;
    proboard=*) build_proboard "${arg#proboard=}" ;;
    *) echo "$0: unknown argument $arg" >&2; exit 2 ;;
  esac
done
