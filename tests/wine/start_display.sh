#!/usr/bin/env bash
# Starts a virtual display (Xvfb) of the given size for Wine programs: a free number
# chosen by Xvfb itself (-displayfd), no TCP, detached from the caller's output. Its
# number goes into NAME.display, its process id into NAME.display.pid (where
# tests/wine/stop_wine_prefix.sh finds it), its messages into NAME.display.log.
#
#   start_display.sh NAME SCREEN     (SCREEN: 1024x900, 2560x1600 ...)
set -euo pipefail
name=$1 screen=$2
rm -f "$name.display"
setsid Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$name.display" \
  </dev/null >"$name.display.log" 2>&1 &
echo $! >"$name.display.pid"
for _ in $(seq 1 100); do
  [ -s "$name.display" ] && exit 0
  sleep 0.1
done
echo "Xvfb did not start:" >&2
cat "$name.display.log" >&2
exit 1
