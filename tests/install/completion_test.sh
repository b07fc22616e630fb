#!/usr/bin/env bash
# The bash completion: it registers for askwrite, completes the options, and
# offers for each place a file goes the names of its kind (any case) and the
# directories; its options are the program's own, as --help lists them.
# Arguments: the completion file and the program.
set -euo pipefail
export LC_ALL=C
completion="$(realpath "$1")"
program="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
touch A.SVY b.svy C.Q-A d.q-a E.ASW f.asw notes.txt SVY
mkdir sub

# shellcheck source=/dev/null
source "$completion"
registered="$(complete -p askwrite)"
[ "$registered" = "complete -F _askwrite askwrite" ] || { echo "complete -p askwrite gave: $registered"; exit 1; }

status=0
# expect "WORDS ..." "CANDIDATES": the last word is the one being completed.
expect() {
  local line="$1" want="$2"
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  # Completion functions run without errexit, as bash runs them.
  set +e
  _askwrite
  set -e
  local got
  got="$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')"
  if [ "$got" != "$want" ]; then
    echo "'$line': got '$got', want '$want'"
    status=1
  fi
}

expect "askwrite --ch" "--check"
expect "askwrite --i" "--import --iso-dates"
expect "askwrite " "A.SVY C.Q-A b.svy d.q-a sub"
expect "askwrite --script " "A.SVY b.svy sub"
expect "askwrite --script -o " "C.Q-A d.q-a sub"
expect "askwrite --script --output " "C.Q-A d.q-a sub"
expect "askwrite --script -d " "sub"
expect "askwrite --check " "C.Q-A d.q-a sub"
expect "askwrite --check C.Q-A " "C.Q-A d.q-a sub"
expect "askwrite --answers " "A.SVY b.svy sub"
expect "askwrite --answers A.SVY " "E.ASW f.asw sub"
expect "askwrite --answers --raw-cells A.SVY E.ASW " "E.ASW f.asw sub"
expect "askwrite --answers A.SVY E" "E.ASW"
expect "askwrite --answers A.SVY x" ""
expect "askwrite --check -- " "C.Q-A d.q-a sub"
expect "askwrite A" "A.SVY"
expect "askwrite --import " "C.Q-A d.q-a sub"
expect "askwrite --import C.Q-A -o " "A.SVY b.svy sub"
expect "askwrite --import C.Q-A -d " "sub"
expect "askwrite --board " "elebbs proboard ra"
expect "askwrite --board e" "elebbs"
expect "askwrite --script --board " "elebbs proboard ra"
expect "askwrite --check --board " "all elebbs proboard ra"
expect "askwrite --check --board ra,e" "ra,elebbs"
expect "askwrite --board ra " "A.SVY C.Q-A b.svy d.q-a sub"
expect "askwrite --board ra --script " "A.SVY b.svy sub"
expect "askwrite --check --board all " "C.Q-A d.q-a sub"

expect "askwrite --rep" "--report"
expect "askwrite --report " "A.SVY b.svy sub"
expect "askwrite --report A.SVY " "E.ASW f.asw sub"
expect "askwrite --report --format " "html json text"
expect "askwrite --report --format html A.SVY " "E.ASW f.asw sub"
expect "askwrite --report -o n" "notes.txt"

# Every long option of --help is offered, and nothing else.
help_options="$("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u | tr '\n' ' ' | sed 's/ $//')"
[ -n "$help_options" ] || { echo "$program --help lists no option"; exit 1; }
read -r -a COMP_WORDS <<<"askwrite --"
COMP_CWORD=1
COMPREPLY=()
set +e
_askwrite
set -e
offered="$(printf '%s\n' "${COMPREPLY[@]}" | grep -x -- '--[a-z][a-z-]*' | sort -u | tr '\n' ' ' | sed 's/ $//')"
if [ "$offered" != "$help_options" ]; then
  echo "'askwrite --' offers '$offered'; --help lists '$help_options'"
  status=1
fi
exit "$status"
