#!/usr/bin/env bash
# Shows larkbox working without the real statistics service: builds the program for a
# local stand-in service on 127.0.0.1, starts that service (statistics over HTTP on
# port 18080, avatars over HTTPS on port 18443, with a throw-away certificate that the
# demo build trusts), starts the program, and stops the service when the program exits.
#
# Known players: LarkHunter, quiet_fox, 雪夜狼. Type a name into the box at the top and
# click the avatar for the overview, then the squad plate for the squad figures.
#
#   bash scripts/demo.sh                      # the program on your desktop
#   bash scripts/demo.sh --screenshot FILE    # a PNG of the overview after a look-up,
#                                             # taken under Xvfb, no desktop needed
set -euo pipefail
cd "$(dirname "$0")/.."

http_port=18080
https_port=18443
build=build/demo
cert="$PWD/$build/tools/stats_service/loopback-cert.pem"

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLARKBOX_BUILD_TESTS=OFF -DLARKBOX_BUILD_BENCH=OFF \
  -DLARKBOX_STATS_SERVICE_HOST="127.0.0.1:$http_port" \
  -DLARKBOX_IMAGE_NETWORK_HOST="127.0.0.1:$https_port" \
  -DLARKBOX_CA_FILE="$cert"

if [ "${1:-}" = "--screenshot" ]; then
  output="$(realpath -m "${2:-larkbox-lookup.png}")"
  cmake --build "$build" --target larkbox-lookup-screenshot
  # The driver runs the service in its own process on free ports.
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tools/lookup_screenshot/larkbox-lookup-screenshot" "$output" "${3:-LarkHunter}"
  exit 0
fi

cmake --build "$build" --target larkbox larkbox-stats-service

"$build/tools/stats_service/larkbox-stats-service" \
  --http-port "$http_port" --https-port "$https_port" &
service_pid=$!
stop_service() {
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
}
trap stop_service EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Wait until the service answers (or has died on a busy port).
for _ in $(seq 1 50); do
  kill -0 "$service_pid" 2>/dev/null || { echo "the local service did not start" >&2; exit 1; }
  curl -s -o /dev/null "http://127.0.0.1:$http_port/pubgx/ajax2" && break
  sleep 0.1
done

"$build/app/larkbox"
