#!/usr/bin/env bash
# A leak in our own code still fails a run with the test command's LeakSanitizer
# suppressions in force.
#   leak_is_still_reported.sh LEAKING_PROGRAM SUPPRESSIONS_FILE
set -uo pipefail
program=$1 suppressions=$2
# ASAN_OPTIONS as the test command sets them (leak detection is on by default).
report=$(LSAN_OPTIONS="suppressions='$suppressions'" "$program" 2>&1)
status=$?
if [[ $status == 0 ]]; then
  echo "FAIL: the leaking program exited with 0 under the suppressions"
  echo "$report"
  exit 1
fi
if ! grep -q 'ERROR: LeakSanitizer: detected memory leaks' <<<"$report" ||
   ! grep -q 'larkboxLeakOnPurpose' <<<"$report"; then
  echo "FAIL: no leak report naming larkboxLeakOnPurpose (exit $status):"
  echo "$report"
  exit 1
fi
echo "the leak in our code is reported (exit $status) with the suppressions in force"
