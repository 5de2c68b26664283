#!/usr/bin/env bash
# A picture of the Windows window under Wine after a look-up of the local statistics
# service: the driver program holds the window, this script takes the picture from the
# virtual display (import, cropped to the window).
#
#   lookup_screenshot.sh RUN_UNDER_WINE DRIVER PREFIX OUTPUT.png [NAME]
set -euo pipefail
runner=$1 driver=$2 prefix=$3 output=$4 name=${5:-雪夜狼}
export DISPLAY=":$(cat "$prefix.display")"
work=$(mktemp -d)
trap 'touch "$work/done"; rm -rf "$work"' EXIT
bash "$runner" "$driver" "Z:$work/ready" "Z:$work/done" "$name" &
pid=$!
for _ in $(seq 1 600); do
  [ -e "$work/ready" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
[ -e "$work/ready" ] || { echo "the driver did not get the window ready" >&2; exit 1; }
info=$(xwininfo -name '云雀盒~v1.0')
x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
w=$(awk '/Width:/ {print $2}' <<<"$info")
h=$(awk '/Height:/ {print $2}' <<<"$info")
mkdir -p "$(dirname "$output")"
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$output"
touch "$work/done"
wait $pid
echo "$output"
