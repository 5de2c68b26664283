#!/usr/bin/env bash
# Ends the statistics service that start_stats_service.sh started for this port file,
# if it still runs (the id is only used while it still names that program).
port_file=$1
if [ -f "$port_file.pid" ]; then
  pid=$(cat "$port_file.pid")
  if grep -q larkbox-stats-service "/proc/$pid/cmdline" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -f "$port_file.pid"
fi
exit 0
