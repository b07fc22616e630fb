#!/bin/bash
# ctest: builds the boards' interpreters from the sources given, then
# (1) opens and saves every hand-written script for its board and holds
# it to byte-identity and to the original's run on every caller path
# (roundtrip.sh), and (2) saves each with one question's text changed
# (askwrite_edit_probe) and holds its run, on every caller path, to the
# original's: the same answer file, security and flags, and no screen line
# changed but those that show the new text. Skipped (77)
# when a source is not given.
#
#   roundtrip_test.sh ELEBBS_SOURCE PROBOARD_SOURCE BINDIR ASKWRITE EDIT_PROBE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
elebbs=${1:-}
proboard=${2:-}
if [[ -z $elebbs || -z $proboard ]]; then
  echo "skipped: the boards' sources are not given; configure with" \
       "-DASKWRITE_ELEBBS_SOURCE=PATH -DASKWRITE_PROBOARD_SOURCE=PATH"
  exit 77
fi
command -v fpc >/dev/null || { echo "skipped: fpc (Free Pascal) is not installed"; exit 77; }
bin=$3 askwrite=$4 probe=$5
"$here/build.sh" "$bin" "elebbs=$elebbs" "proboard=$proboard" >/dev/null
status=0
said=$("$here/roundtrip.sh" "$askwrite" "$bin")
echo "$said"
totals=$(tail -n 1 <<<"$said")
if ! [[ $totals =~ ^byte-identical:\ ([0-9]+)\ of\ ([0-9]+)\;\ run\ the\ same\ on\ every\ caller\ path:\ ([0-9]+)\ of ]] ||
   [[ ${BASH_REMATCH[1]} != "${BASH_REMATCH[2]}" || ${BASH_REMATCH[3]} != "${BASH_REMATCH[2]}" ]]; then
  echo "$0: a script did not come back as it was" >&2
  status=1
fi

scripts=$here/../data/scripts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
new="A new question?"
# A transcript without its screens, and its screens alone.
without_screens() { awk '/^== screen/ { skip = 1; next } /^(== |####)/ { skip = 0 } !skip'; }
screens() { awk '/^== screen/ { on = 1; next } /^(== |####)/ { on = 0 } on'; }
edited=0 same=0
for board in ra elebbs proboard; do
  for script in "$scripts/$board"/*.Q-A; do
    name=$(basename "$script")
    mkdir -p "$work/$board"
    old=$("$probe" "$board" "$script" "$work/$board/$name" "$new") || { echo "$board/$name: not edited" >&2; status=1; continue; }
    edited=$((edited + 1))
    case $board in ra) on="elebbs proboard" ;; *) on=$board ;; esac
    ok=yes
    for b in $on; do
      original=$("$here/transcripts.sh" "$bin" print "$scripts" "$script" "$b")
      resaved=$("$here/transcripts.sh" "$bin" print "$scripts" "$work/$board/$name" "$b")
      # The same answer file, security and flags on every path; on the
      # screens, every line that differs shows the new text.
      if ! cmp -s <(without_screens <<<"$original") <(without_screens <<<"$resaved"); then
        ok=no
        echo "$board/$name on $b: the edited script leaves another answer file, security or flags" >&2
        diff <(without_screens <<<"$original") <(without_screens <<<"$resaved") >&2 || true
      fi
      if diff <(screens <<<"$original") <(screens <<<"$resaved") | grep '^>' | grep -qvF "$new"; then
        ok=no
        echo "$board/$name on $b: the edited script shows more than its new text" >&2
        diff <(screens <<<"$original") <(screens <<<"$resaved") >&2 || true
      fi
    done
    [[ $ok == yes ]] && same=$((same + 1)) || status=1
  done
done
echo "one question's text changed: $same of $edited run as the original but for that text"
exit $status
