#!/usr/bin/env bash
# The look-up's round trips for the Windows build under Wine: starts the official API's
# stand-in and the latency proxy (the Linux programs the Windows build makes for its
# tests), runs lookup_round_trips.exe through them, and stops them again.
#
#   bash bench/web/lookup_round_trips_wine.sh [build-dir] [rtt-ms] [runs]
#       (build/test-windows, 100 and 1 by default; the build's tests have made its
#       Wine prefix)
set -euo pipefail
build=${1:-build/test-windows}
rtt=${2:-100}
runs=${3:-1}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wait_for_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "no $1" >&2
  return 1
}

"$build/host-stats-service/pubg_api_service/larkbox-pubg-api-service" \
  --cert "$build/tests/test_cert.pem" --key-file "$build/tests/test_key.pem" \
  --port-file "$work/api.port" >"$work/api.log" 2>&1 &
pids+=($!)
wait_for_file "$work/api.port"
"$build/host-stats-service/latency_proxy/larkbox-latency-proxy" \
  --target "127.0.0.1:$(cat "$work/api.port")" --rtt-ms "$rtt" \
  --port-file "$work/proxy.port" --count-file "$work/count" >"$work/proxy.log" 2>&1 &
pids+=($!)
wait_for_file "$work/proxy.port"

for _ in $(seq "$runs"); do
  bash "$build/run-under-wine.sh" "$build/tests/web/lookup_round_trips.exe" \
    --api "127.0.0.1:$(cat "$work/proxy.port")" --rtt-ms "$rtt" \
    --count-file "Z:$(realpath "$work")/count" --ca "Z:$(realpath "$build/tests/test_cert.pem")"
done
