#!/usr/bin/env bash
# Shows larkbox's look-ups working without leaving the machine: builds the program for
# local stand-ins on 127.0.0.1 and starts them with the program:
#   - the game's official statistics API (HTTPS on port 18444), which accepts the demo
#     key "larkbox-demo-key" and allows 10 requests a minute, like a personal key;
#   - the statistics service of the old kind (HTTP on port 18080) with its image
#     server (HTTPS on port 18443), which also serves the avatar shown at start-up.
# Both HTTPS servers use a throw-away certificate that the demo build trusts.
#
# The demo key goes into a temporary settings folder that only this run uses (the
# program finds it through XDG_CONFIG_HOME); your own settings are never read or
# written. Known players: LarkHunter, quiet_fox, 雪夜狼. Type a name into the box at
# the top and click the avatar for the overview, then the SQUAD plate for the squad
# figures. Names are case-sensitive, as in the game.
#
# The presets page works on a throw-away home in build/demo/demo-home: a Wine prefix
# whose game configuration folder holds a few made-up settings of a player, and a data
# folder for larkbox's backup, so the demo never touches your own game or backup.
# Install a preset, look at the folder, then click 还原.
#
#   bash scripts/demo.sh                      # the program on your desktop, official API
#   bash scripts/demo.sh --ask-key            # the same, but the program asks for the key
#                                             # (type larkbox-demo-key)
#   bash scripts/demo.sh --old-service        # no key: the statistics service of the old kind
#
# A picture of the overview after such a look-up, without a desktop:
# bash scripts/screenshot.sh --lookup.
set -euo pipefail
cd "$(dirname "$0")/.."

http_port=18080
https_port=18443
api_port=18444
demo_key=larkbox-demo-key
build=build/demo
cert="$PWD/$build/tools/stats_service/loopback-cert.pem"
mode="${1:-}"

bash scripts/install-deps.sh
# The statistics host stays the placeholder for --ask-key, so that the program has no
# service to fall back on and asks for a key at the first look-up.
stats_host="127.0.0.1:$http_port"
if [ "$mode" = "--ask-key" ]; then stats_host="stats-service.invalid"; fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLARKBOX_BUILD_TESTS=OFF -DLARKBOX_BUILD_BENCH=OFF \
  -DLARKBOX_STATS_SERVICE_HOST="$stats_host" \
  -DLARKBOX_PUBG_API_HOST="127.0.0.1:$api_port" \
  -DLARKBOX_IMAGE_NETWORK_HOST="127.0.0.1:$https_port" \
  -DLARKBOX_CA_FILE="$cert"

cmake --build "$build" --target larkbox larkbox-stats-service larkbox-pubg-api-service

settings_home="$(mktemp -d)"
pids=()
stop_services() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$settings_home"
}
trap stop_services EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$build/tools/stats_service/larkbox-stats-service" \
  --http-port "$http_port" --https-port "$https_port" &
pids+=($!)
"$build/tools/pubg_api_service/larkbox-pubg-api-service" \
  --port "$api_port" --key "$demo_key" --requests-per-minute 10 &
pids+=($!)

# Wait until both answer (or one has died on a busy port).
for _ in $(seq 1 50); do
  for pid in "${pids[@]}"; do
    kill -0 "$pid" 2>/dev/null || { echo "a local stand-in did not start" >&2; exit 1; }
  done
  if curl -s -o /dev/null "http://127.0.0.1:$http_port/pubgx/ajax2" &&
     curl -s -o /dev/null --cacert "$cert" "https://127.0.0.1:$api_port/shards/steam/seasons"; then
    break
  fi
  sleep 0.1
done

# The settings file as the program writes it: owner-only, in the demo's own folder.
if [ "$mode" != "--ask-key" ] && [ "$mode" != "--old-service" ]; then
  (umask 077 && mkdir -p "$settings_home/larkbox" &&
   printf '[pubg]\napi_key = %s\nplatform = steam\n' "$demo_key" > "$settings_home/larkbox/larkbox.ini")
fi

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
# A runtime folder of its own, so that a larkbox the user runs does not count as the
# first one (app/single_instance.h) and the demo shows its own window.
mkdir -m 700 -p "$demo_home/runtime"
env HOME="$demo_home" WINEPREFIX="$demo_home/.wine" XDG_DATA_HOME="$demo_home/.local/share" \
  XDG_CONFIG_HOME="$settings_home" XDG_RUNTIME_DIR="$demo_home/runtime" "${display_access[@]}" \
  "$build/app/larkbox"
