#!/usr/bin/env bash
# Starts the local statistics service and image server (tools/stats_service, a Linux
# program) for the Windows window tests, a CTest set-up step, and waits until it has
# written its ports. It serves HTTPS with the tests' certificate (subject alternative
# names for the Windows name check); stop_stats_service.sh ends it.
#
#   start_stats_service.sh SERVICE CERT KEY PORT_FILE
set -euo pipefail
service=$1 cert=$2 key=$3 port_file=$4
bash "$(dirname "$0")/stop_stats_service.sh" "$port_file"
rm -f "$port_file"
setsid "$service" --cert "$cert" --key "$key" --port-file "$port_file" \
  </dev/null >"$port_file.log" 2>&1 &
echo $! >"$port_file.pid"
for _ in $(seq 1 100); do
  [ -s "$port_file" ] && exit 0
  kill -0 "$(cat "$port_file.pid")" 2>/dev/null || break
  sleep 0.1
done
echo "larkbox-stats-service did not start:" >&2
cat "$port_file.log" >&2
exit 1
