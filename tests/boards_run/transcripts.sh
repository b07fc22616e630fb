#!/bin/bash
# The transcripts of the hand-written scripts (tests/data/scripts) on the
# boards' interpreters, one file per script and board, each caller path
# of paths.tsv in turn:
#
#   transcripts.sh BINDIR write [SCRIPTS]   write SCRIPTS/transcripts/...
#   transcripts.sh BINDIR check [SCRIPTS]   compare with them; exit 1 on a difference
#   transcripts.sh BINDIR print SCRIPTS SCRIPT BOARD
#                                           print one script's transcript
#
# SCRIPTS is the corpus folder (default tests/data/scripts); print runs
# SCRIPT (any file) on the caller paths that paths.tsv gives the corpus
# script of the same folder and name, so a re-saved script can be held to
# the original's transcript.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[[ $# -ge 2 ]] || { echo "usage: $0 BINDIR write|check|print [SCRIPTS [SCRIPT BOARD]]" >&2; exit 2; }
bin=$1
mode=$2
scripts=${3:-$here/../data/scripts}

# transcript BOARD NAME FILE: every path of corpus script NAME (ra/NEWUSER.Q-A) run
# on BOARD, with FILE standing for the script.
transcript() {
  local board=$1 name=$2 file=$3 b s keys security flags
  while IFS=$'\t' read -r b s keys security flags; do
    [[ $b == "$board" && $s == "$name" ]] || continue
    echo "#### caller keys: $keys${security:+ (security $security${flags:+, flags $flags})}"
    "$here/run.sh" "$bin" "$board" "$file" "$keys" "${security:-10}" "${flags:-}"
  done < <(grep -v '^#' "$scripts/paths.tsv")
}

if [[ $mode == print ]]; then
  [[ $# -eq 5 ]] || { echo "usage: $0 BINDIR print SCRIPTS SCRIPT BOARD" >&2; exit 2; }
  file=$4
  name=$(basename "$(dirname "$file")")/$(basename "$file")
  transcript "$5" "$name" "$file"
  exit 0
fi

status=0
while IFS=$'\t' read -r board name; do
  golden=$scripts/transcripts/${name%.*}.$board.txt
  case $mode in
    write)
      mkdir -p "$(dirname "$golden")"
      transcript "$board" "$name" "$scripts/$name" >"$golden"
      ;;
    check)
      if ! diff -u "$golden" <(transcript "$board" "$name" "$scripts/$name") >&2; then
        echo "$0: $name on $board runs otherwise than $golden says" >&2
        status=1
      fi
      ;;
    *) echo "$0: unknown mode $mode" >&2; exit 2 ;;
  esac
done < <(grep -v '^#' "$scripts/paths.tsv" | cut -f1,2 | sort -u)
exit $status
