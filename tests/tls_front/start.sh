#!/usr/bin/env bash
# Starts larkbox-tls-front for the tests (a CTest set-up step) and waits until it has
# written its port file. It runs detached from CTest's output, so CTest does not wait
# for it; tls_front/stop.sh ends it, and it ends by itself after ten idle minutes.
set -euo pipefail
front=$1 cert=$2 key=$3 port_file=$4
bash "$(dirname "$0")/stop.sh" "$port_file"
rm -f "$port_file"
setsid "$front" --cert "$cert" --key "$key" --port-file "$port_file" --idle-exit 600 \
  </dev/null >"$port_file.log" 2>&1 &
echo $! >"$port_file.pid"
for _ in $(seq 1 100); do
  [ -s "$port_file" ] && exit 0
  kill -0 "$(cat "$port_file.pid")" 2>/dev/null || break
  sleep 0.1
done
echo "larkbox-tls-front did not start:" >&2
cat "$port_file.log" >&2
exit 1
