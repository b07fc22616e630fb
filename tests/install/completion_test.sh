#!/usr/bin/env bash
# The bash completion: it registers for askwrite, completes the options, and
# offers for each place a file goes the names of its kind (any case) and the
# directories. Argument: the completion file.
set -euo pipefail
completion="$(realpath "$1")"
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
expect "askwrite --i" "--iso-dates"
expect "askwrite " "A.SVY b.svy sub"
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
expect "askwrite --rep" "--report"
expect "askwrite --report " "A.SVY b.svy sub"
expect "askwrite --report A.SVY " "E.ASW f.asw sub"
expect "askwrite --report --format " "html json text"
expect "askwrite --report --format html A.SVY " "E.ASW f.asw sub"
expect "askwrite --report -o n" "notes.txt"
exit "$status"
