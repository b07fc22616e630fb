#!/bin/sh
# The manual page passes both roff checkers without a single message.
page="$1"
status=0
for check in "mandoc -T lint" "groff -ww -z -man"; do
  if ! out=$($check "$page" 2>&1) || [ -n "$out" ]; then
    echo "$check $page:"
    echo "$out"
    status=1
  fi
done
exit "$status"
