#!/usr/bin/env bash
# Ends the wineserver of a Windows test run's prefix with every Wine process in it,
# and the prefix's virtual display (the id is only used while it still names Xvfb).
prefix=$1
WINEPREFIX=$prefix wineserver -k 2>/dev/null
if [ -f "$prefix.display.pid" ]; then
  pid=$(cat "$prefix.display.pid")
  if grep -q Xvfb "/proc/$pid/cmdline" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -f "$prefix.display.pid" "$prefix.display"
fi
exit 0
