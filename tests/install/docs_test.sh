#!/usr/bin/env bash
# The documents a new user reads first: the README opens with a walk-through
# of a first questionnaire (before the reference of the screens) that names
# the 20/19 limit and what "Ask user before saving" does; Saving's reference
# ends with the journal's internals; and the README, the manual page and the
# package's changelog name every option the program's --help lists.
# Arguments: the source directory and the program.
set -euo pipefail
source_dir="$1"
program="$2"
readme="$source_dir/README.md"
status=0
fail() { echo "$*"; status=1; }

# The walk-through: a section of its own before "## Using it", in the first
# hundred lines.
walk_start=$(grep -n '^## A first questionnaire' "$readme" | head -1 | cut -d: -f1 || true)
using=$(grep -n '^## Using it' "$readme" | head -1 | cut -d: -f1 || true)
if [ -z "$walk_start" ] || [ -z "$using" ] || [ "$walk_start" -gt "$using" ] || [ "$walk_start" -gt 100 ]; then
  fail "README.md has no '## A first questionnaire' within its first 100 lines, before '## Using it'"
else
  walk=$(sed -n "${walk_start},$((using - 1))p" "$readme" | tr '\n' ' ' | tr -s ' ')
  for text in 'Ask user before saving' '20 question' '19' 'Save these answers (Y/N)?' 'ASKWRITE_DRIVE_C' \
              '.local/share/askwrite/C'; do
    grep -qF -- "$text" <<<"$walk" || fail "the walk-through doesn't say '$text'"
  done
fi

# Saving's last item is the journal.
saving=$(sed -n '/^### Saving/,/^### /p' "$readme" | sed '$d')
last_item=$(grep -n '^- ' <<<"$saving" | tail -1 | cut -d: -f2-)
[[ $last_item == '- **The journal**'* ]] || fail "Saving's last item is '$last_item', not the journal's internals"

# Every long option of --help, in the README, the manual page and the changelog.
for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "\`$option" "$readme" || fail "README.md doesn't name $option"
  grep -qF -- "${option//-/\\-}" "$source_dir/doc/askwrite.1" || fail "askwrite.1 doesn't name $option"
done
for option in --script --answers --check --import --board; do
  grep -qF -- "$option" "$source_dir/doc/debian/changelog" || fail "the changelog doesn't name $option"
done
exit "$status"
