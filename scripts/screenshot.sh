#!/usr/bin/env bash
# Starts the real program under Xvfb and writes a PNG of its window.
#
#   bash scripts/screenshot.sh [output.png]      (default: build/screenshot/larkbox.png)
#
# It builds larkbox in build/screenshot (Release) with the network hosts pointed at
# names under .invalid, so that taking a picture never sends a request anywhere; the
# avatar box therefore stays empty. LARKBOX_BINARY=<path> uses an existing binary
# instead of building one.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
output=${1:-build/screenshot/larkbox.png}
case "$output" in /*) ;; *) output="$root/$output" ;; esac
mkdir -p "$(dirname "$output")"

if [[ -z "${LARKBOX_BINARY:-}" ]]; then
  cmake -S . -B build/screenshot -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLARKBOX_BUILD_TESTS=OFF -DLARKBOX_BUILD_BENCH=OFF \
    -DLARKBOX_STATS_SERVICE_HOST=stats-service.invalid \
    -DLARKBOX_IMAGE_NETWORK_HOST=image-network.invalid >/dev/null
  cmake --build build/screenshot --target larkbox
  LARKBOX_BINARY=build/screenshot/app/larkbox
fi
binary=$(readlink -f "$LARKBOX_BINARY")

# The part that runs inside the virtual display: start the program, wait until its
# window is mapped and painted, grab it, then end the program.
capture=$(mktemp)
trap 'rm -f "$capture"' EXIT
cat >"$capture" <<'INNER'
set -euo pipefail
binary=$1 output=$2
# The display may take a moment to answer.
for _ in $(seq 1 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
"$binary" &
pid=$!
title="云雀盒~v1.0"
for _ in $(seq 1 100); do
  if xwininfo -name "$title" 2>/dev/null | grep -q 'Map State: IsViewable'; then break; fi
  sleep 0.1
done
sleep 1  # let the first paint finish
info=$(xwininfo -name "$title")
x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
w=$(awk '/Width:/ {print $2}' <<<"$info")
h=$(awk '/Height:/ {print $2}' <<<"$info")
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$output"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INNER
xvfb-run -a -s "-screen 0 800x900x24" bash "$capture" "$binary" "$output"
echo "$output"
