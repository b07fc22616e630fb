#!/bin/bash
# Runs a script on a board's own questionnaire interpreter (build.sh) for
# one caller and prints the transcript: the bytes the caller is sent, the
# answer file, the user's security and flags at the end.
#
#   tests/boards_run/run.sh BINDIR elebbs|proboard SCRIPT KEYS [SECURITY [FLAGS]]
#
# KEYS are the caller's keys: \r is Enter, \b Backspace, \e Esc, \\ a
# backslash, \xNN any byte. The caller starts with security 10 and no
# flags unless SECURITY and FLAGS (A1,B2) say otherwise. Control bytes
# are shown as cat -v shows them (^M for CR, ^[ for Esc); a screen line
# ends where the caller's does, after its LF.
set -euo pipefail
[[ $# -ge 4 ]] || { echo "usage: $0 BINDIR elebbs|proboard SCRIPT KEYS [SECURITY [FLAGS]]" >&2; exit 2; }
bin=$(cd "$1" && pwd)
board=$2
script=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
keys=$4
security=${5:-10}
flags=${6:-}
name=$(basename "$script")
name=${name%.*}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# A script that loops without reading a key never ends: it is stopped
# after 20 seconds, and the transcript says so.
stopped=""
interpret() {
  local status=0
  timeout 20 "$@" || status=$?
  [[ $status == 124 ]] && stopped=yes && return 0
  return $status
}
case $board in
  elebbs)
    cp "$script" "${name,,}.q-a"
    interpret "$bin/elebbs_question" "$name" "$keys" "$security" "$flags" >screen
    answers=${name,,}.asw
    ;;
  proboard)
    cp "$script" "${name^^}.Q-A"
    interpret "$bin/pb_question" "${name^^}" "$keys" "$security" "$flags" >screen
    answers=${name^^}.ASW
    ;;
  *) echo "$0: unknown board $board" >&2; exit 2 ;;
esac
echo "== screen"
cat -v screen
[[ -z $(tail -c 1 screen) ]] || echo
echo "== answer file"
if [[ -f $answers ]]; then
  cat -v "$answers"
  [[ -z $(tail -c 1 "$answers") ]] || echo
else
  echo "(none)"
fi
echo "== state"
[[ -z $stopped ]] || echo "stopped after 20 seconds"
cat STATE.OUT 2>/dev/null || true
