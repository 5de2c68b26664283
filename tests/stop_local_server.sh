#!/usr/bin/env bash
# Ends the server that start_local_server.sh started for this port file, if it still
# runs (the process id is only used while it still names that program).
#
#   stop_local_server.sh PORT_FILE
port_file=$1
if [ -f "$port_file.pid" ] && [ -f "$port_file.program" ]; then
  pid=$(cat "$port_file.pid")
  if grep -qF "$(cat "$port_file.program")" "/proc/$pid/cmdline" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
  fi
fi
rm -f "$port_file.pid" "$port_file.program"
exit 0
