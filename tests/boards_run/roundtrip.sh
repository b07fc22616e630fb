#!/bin/bash
# Opens each hand-written script with askwrite --import and writes it
# again with --script, for the board it is written for, and says for each
# whether the script came back byte-identical and whether it runs the same
# on the boards' interpreters (build.sh) on every caller path of
# paths.tsv: the same screen, answer file, security and flags (and,
# looser, the same answer file, security and flags whatever the screens).
# The ra scripts are run on both interpreters.
#
#   roundtrip.sh ASKWRITE BINDIR [SCRIPTS]
#
# Save's switches are the defaults (ASKWRITE.CFG as the program first
# writes it), or with ROUNDTRIP_SWITCHES=script those the script shows.
# Prints one line per script and the totals; with ROUNDTRIP_KEEP=DIR the
# re-saved scripts and the differing transcripts are left in DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[[ $# -ge 2 ]] || { echo "usage: $0 ASKWRITE BINDIR [SCRIPTS]" >&2; exit 2; }
askwrite=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
bin=$(cd "$2" && pwd)
scripts=$(cd "${3:-$here/../data/scripts}" && pwd)
work=${ROUNDTRIP_KEEP:-$(mktemp -d)}
mkdir -p "$work"
[[ -n ${ROUNDTRIP_KEEP:-} ]] || trap 'rm -rf "$work"' EXIT
total=0 identical=0 same=0 kept=0
# A transcript without its screens: the answer file, security and flags.
without_screens() { awk '/^== screen/ { skip = 1; next } /^(== |####)/ { skip = 0 } !skip'; }
for board in ra elebbs proboard; do
  for script in "$scripts/$board"/*.Q-A; do
    name=$(basename "$script" .Q-A)
    dir=$work/$board
    mkdir -p "$dir/svy"
    total=$((total + 1))
    rm -f "$dir/svy/ASKWRITE.CFG"
    said=$(cd "$dir/svy" && "$askwrite" --board "$board" --import "$script" -o "$name.SVY" 2>&1 >/dev/null || true)
    notkept=$(grep -c 'not kept' <<<"$said" || true)
    # With ROUNDTRIP_SWITCHES=script, Save's switches are those the script
    # was written with (as the import says), else the defaults.
    cp "$here/../data/config/default.cfg" "$dir/svy/ASKWRITE.CFG"
    if [[ ${ROUNDTRIP_SWITCHES:-} == script ]]; then
      written=$(sed -n 's/.*: written with \(.*\); ASKWRITE.CFG.*/\1/p' <<<"$said")
      set_switch() { [[ $written == *"$1 $2"* ]] && printf "\\x$3" | dd of="$dir/svy/ASKWRITE.CFG" bs=1 seek="$4" conv=notrunc status=none || true; }
      set_switch markoffs off 00 82
      set_switch "ask before saving" on 01 83
      set_switch "justified labels" off 00 84
    fi
    if ! (cd "$dir/svy" && "$askwrite" --script --board "$board" "$name.SVY" -o "../$name.Q-A" >/dev/null 2>&1); then
      echo "$board/$name: refused by --import (or --script failed)"
      continue
    fi
    bytes=differ
    if cmp -s "$script" "$dir/$name.Q-A"; then bytes=identical; identical=$((identical + 1)); fi
    differs="" outcome=""
    case $board in ra) on="elebbs proboard" ;; *) on=$board ;; esac
    for b in $on; do
      "$here/transcripts.sh" "$bin" print "$scripts" "$script" "$b" >"$dir/$name.$b.original"
      "$here/transcripts.sh" "$bin" print "$scripts" "$dir/$name.Q-A" "$b" >"$dir/$name.$b.resaved"
      cmp -s "$dir/$name.$b.original" "$dir/$name.$b.resaved" || differs+=" $b"
      cmp -s <(without_screens <"$dir/$name.$b.original") <(without_screens <"$dir/$name.$b.resaved") || outcome+=" $b"
    done
    runs=same
    [[ -z $differs ]] && same=$((same + 1)) || runs="differ on${differs}"
    [[ -z $outcome ]] && kept=$((kept + 1)) || runs+="; answers, security or flags differ on${outcome}"
    echo "$board/$name: $notkept lines not kept; bytes $bytes; runs: $runs"
  done
done
echo "byte-identical: $identical of $total; run the same on every caller path: $same of $total;" \
     "the same answer file, security and flags on every caller path: $kept of $total"
