#!/usr/bin/env bash
# Starts the real program under Xvfb and writes a PNG of its window.
#
#   bash scripts/screenshot.sh [--tools-page] [output.png]
#                                    (default: build/screenshot/larkbox.png)
#
# --tools-page clicks the "★优化工具" plate first (with xdotool, as a player would),
# so the picture shows the presets page instead of the about page the program starts on.
#
# It builds larkbox in build/screenshot (Release) with the network hosts pointed at
# names under .invalid, so that taking a picture never sends a request anywhere; the
# avatar box therefore stays empty. LARKBOX_BINARY=<path> uses an existing binary
# instead of building one.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
page=start
if [[ "${1:-}" == "--tools-page" ]]; then
  page=tools
  shift
fi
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
# A runtime folder of its own: a larkbox the user runs does not count as the first
# (app/single_instance.h), so this one shows its own window.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
binary=$1 output=$2 page=$3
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
if [[ "$page" == tools ]]; then
  # The centre of the SOLO plate (window 240, 120, 120 x 48), clicked inside the window.
  window=$(xdotool search --name "$title" | head -n 1)
  xdotool mousemove --window "$window" 300 144 click 1
  xdotool mousemove --window "$window" 600 700  # the pointer off the controls
  sleep 0.5
fi
info=$(xwininfo -name "$title")
x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
w=$(awk '/Width:/ {print $2}' <<<"$info")
h=$(awk '/Height:/ {print $2}' <<<"$info")
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$output"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INNER
xvfb-run -a -s "-screen 0 800x900x24" bash "$capture" "$binary" "$output" "$page"
echo "$output"
