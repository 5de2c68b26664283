#!/usr/bin/env bash
# A delay-loaded DLL that Windows cannot load, and a function missing from a loaded one,
# under Wine: the program shows the box titled with the window's title (the system's
# text and the names) and, once it is answered, ends with the system's error code
# (126 module not found, 127 procedure not found), never silently or by a crash.
#
#   delay_load_failure_test.sh RUN_UNDER_WINE PROBE PREFIX
set -euo pipefail
runner=$1 probe=$2 prefix=$3
export DISPLAY=":$(cat "$prefix.display")"
title='云雀盒~v1.0'

# shellcheck source=tests/wait_for.sh
source "$(dirname "$0")/../wait_for.sh"
has_box() { xdotool search --name "^$title\$" >/dev/null 2>&1; }
no_box() { ! has_box; }

for row in 'dll 126' 'function 127'; do
  what=${row% *} expected=${row#* }
  bash "$runner" "$probe" "$what" &
  pid=$!
  trap 'kill $pid 2>/dev/null || true' EXIT
  wait_for has_box
  box=$(xdotool search --name "^$title\$" | head -n 1)
  wait_for viewable "$box"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  status=0
  wait $pid || status=$?
  trap - EXIT
  wait_for no_box
  echo "missing $what: a box, then exit code $status"
  [[ $status == "$expected" ]] || { echo "expected exit code $expected" >&2; exit 1; }
done
