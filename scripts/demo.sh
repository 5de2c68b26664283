#!/usr/bin/env bash
# Shows larkbox working without the real statistics service: builds the program for a
# local stand-in service on 127.0.0.1, starts that service (statistics over HTTP on
# port 18080, avatars over HTTPS on port 18443, with a throw-away certificate that the
# demo build trusts), starts the program, and stops the service when the program exits.
#
# Known players: LarkHunter, quiet_fox, 雪夜狼. Type a name into the box at the top and
# click the avatar for the overview, then the squad plate for the squad figures.
#
# The presets page works on a throw-away home in build/demo/demo-home: a Wine prefix
# whose game configuration folder holds a few made-up settings of a player, and a data
# folder for larkbox's backup, so the demo never touches your own game or backup.
# Install a preset, look at the folder, then click 还原.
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

# The program finds the game through HOME and WINEPREFIX and keeps its backup in
# XDG_DATA_HOME: all three point into the throw-away home. XAUTHORITY keeps the X
# display reachable from the other home.
demo_home="$PWD/$build/demo-home"
user=$(id -un)
config="$demo_home/.wine/drive_c/users/$user/AppData/Local/TslGame/Saved/Config/WindowsNoEditor"
mkdir -p "$demo_home/.wine/drive_c/users/$user/AppData/Roaming" "$config"
if [ ! -e "$config/GameUserSettings.ini" ]; then
  printf '[ScalabilityGroups]\r\nsg.ShadowQuality=3\r\n\r\n[/Script/TslGame.TslGameUserSettings]\r\nbInvertMouse=True\r\n' \
    >"$config/GameUserSettings.ini"
  printf '[Core.System]\r\nPaths=../../../Engine/Content\r\n' >"$config/Engine.ini"
fi
echo "The game's configuration folder for this demo: $config"
echo "larkbox's backup for this demo: $demo_home/.local/share/larkbox/preset-backup"

xauthority=${XAUTHORITY:-$HOME/.Xauthority}
display_access=()
[ -e "$xauthority" ] && display_access=(XAUTHORITY="$xauthority")
env HOME="$demo_home" WINEPREFIX="$demo_home/.wine" XDG_DATA_HOME="$demo_home/.local/share" \
  "${display_access[@]}" "$build/app/larkbox"
