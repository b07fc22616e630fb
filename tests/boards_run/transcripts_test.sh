#!/bin/bash
# ctest: builds the boards' interpreters from the sources given and holds
# the hand-written scripts to their recorded transcripts. Skipped (77)
# when a source is not given: the boards' source is not part of this
# project and CI has no copy of it.
#
#   transcripts_test.sh ELEBBS_SOURCE PROBOARD_SOURCE BINDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
elebbs=${1:-}
proboard=${2:-}
if [[ -z $elebbs || -z $proboard ]]; then
  echo "skipped: the boards' sources are not given; configure with" \
       "-DASKWRITE_ELEBBS_SOURCE=PATH -DASKWRITE_PROBOARD_SOURCE=PATH" \
       "(a git directory or tree of mbek/elebbs and of k5jat/ProBoard-2.16)"
  exit 77
fi
command -v fpc >/dev/null || { echo "skipped: fpc (Free Pascal) is not installed"; exit 77; }
"$here/build.sh" "$3" "elebbs=$elebbs" "proboard=$proboard"
"$here/transcripts.sh" "$3" check
