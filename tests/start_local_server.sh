#!/usr/bin/env bash
# Starts a local server for the tests (a CTest set-up step) and waits until it has
# written its port file. It runs detached from CTest's output, so CTest does not wait
# for it; stop_local_server.sh ends it. The server is told where to write its ports
# (--port-file) after the arguments given here.
#
#   start_local_server.sh PORT_FILE PROGRAM [ARGUMENT...]
set -euo pipefail
port_file=$1 program=$2
shift 2
bash "$(dirname "$0")/stop_local_server.sh" "$port_file"
rm -f "$port_file"
setsid "$program" "$@" --port-file "$port_file" </dev/null >"$port_file.log" 2>&1 &
echo $! >"$port_file.pid"
basename "$program" >"$port_file.program"
for _ in $(seq 1 100); do
  [ -s "$port_file" ] && exit 0
  kill -0 "$(cat "$port_file.pid")" 2>/dev/null || break
  sleep 0.1
done
echo "$(basename "$program") did not start:" >&2
cat "$port_file.log" >&2
exit 1
