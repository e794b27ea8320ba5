#!/usr/bin/env bash
# Runs a test program under wine64 ("$1") and names its exit status when it is not 0:
# ctest only says "Failed", and a program Wine could not start may print nothing at all.
started="$(date +%s%N)"
"$@"
status=$?
if [ "$status" -ne 0 ]; then
  elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
  echo "wine-run: ${2##*/} exited with status $status after $elapsed_ms ms" >&2
fi
exit "$status"
