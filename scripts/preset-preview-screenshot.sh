#!/usr/bin/env bash
# A picture of the preset preview: the real program on a virtual display, over a
# throw-away game folder holding the player folder of the tests
# (tests/presets/fixtures/player_folder); the tools page and 按钮EX1 clicked with
# xdotool as a player would, the picture taken while the preview is open, then 取消
# (Esc): nothing is written.
#
#   bash scripts/preset-preview-screenshot.sh [--windows] [output.png]
#
# Linux: the Qt program, built in build/screenshot as scripts/screenshot.sh builds it,
# its game folder found through a throw-away WINEPREFIX and HOME.
# --windows: larkbox.exe cross-built in build/screenshot-windows, under Wine in a
# throw-away prefix made as the Windows tests make theirs (the Noto CJK faces for the
# Chinese texts), the game folder in that prefix.
# The hosts are names under .invalid: nothing leaves the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
platform=linux
[[ "${1:-}" == "--windows" ]] && { platform=windows; shift; }
output=$(realpath -m "${1:-build/screenshot/preset_preview_$platform.png}")
mkdir -p "$(dirname "$output")"
fixtures=$PWD/tests/presets/fixtures/player_folder
hosts=(-DLARKBOX_STATS_SERVICE_HOST=stats-service.invalid
  -DLARKBOX_IMAGE_NETWORK_HOST=image-network.invalid -DLARKBOX_PUBG_API_HOST=pubg-api.invalid)

work=$(mktemp -d)
cleanup() {
  if [[ $platform == windows ]]; then
    bash tests/windows/stop_wine_prefix.sh "$work/prefix" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Where the game keeps the player's settings, below a user's roaming folder's parent.
place_player_folder() {
  local config="$1/Local/TslGame/Saved/Config/WindowsNoEditor"
  mkdir -p "$1/Roaming" "$config"
  cp "$fixtures"/*.ini "$config/"
}

# Clicks at a point of the window's client area through the system's input.
click_in_window() {
  local window=$1 x=$2 y=$3
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool mousemove --window "$window" "$x" "$y" click 1
}

# Waits for the window titled $1 to be mapped; its id.
wait_for_window() {
  for _ in $(seq 1 300); do
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "no window titled $1" >&2
  return 1
}

# Opens the preview in the program's window, takes the picture, answers 取消.
capture_preview() {
  local window box
  window=$(wait_for_window '云雀盒~v1.0')
  sleep 1  # the first paint
  click_in_window "$window" 300 144  # the ★优化工具 plate
  sleep 0.5
  click_in_window "$window" 224 420  # 按钮EX1 (group 8, 192; button 184, 216, 64 x 24)
  box=$(wait_for_window '信息：')
  sleep 1
  import -window root "$work/screen.png"
  # The smallest rectangle holding the window and the box over it.
  local left=100000 top=100000 right=0 bottom=0 id info x y w h
  for id in "$window" "$box"; do
    info=$(xwininfo -id "$id")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    ((x < left)) && left=$x
    ((y < top)) && top=$y
    ((x + w > right)) && right=$((x + w))
    ((y + h > bottom)) && bottom=$((y + h))
  done
  convert "$work/screen.png" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$output"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Escape
}

if [[ $platform == linux ]]; then
  if [[ -z "${LARKBOX_BINARY:-}" ]]; then
    cmake -S . -B build/screenshot -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DLARKBOX_BUILD_TESTS=OFF -DLARKBOX_BUILD_BENCH=OFF "${hosts[@]}" >/dev/null
    cmake --build build/screenshot --target larkbox
    LARKBOX_BINARY=build/screenshot/app/larkbox
  fi
  binary=$(readlink -f "$LARKBOX_BINARY")
  user=$(id -un)
  place_player_folder "$work/prefix/drive_c/users/$user/AppData"
  # A runtime folder of its own: a larkbox the user runs does not count as the first.
  export HOME=$work/home WINEPREFIX=$work/prefix XDG_DATA_HOME=$work/share \
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  # xvfb-run is a POSIX shell script, which drops exported functions: the part on the
  # display is a script of its own.
  {
    declare -f capture_preview click_in_window wait_for_window
    echo "work='$work' output='$output' binary='$binary'"
    cat <<'INNER'
for _ in $(seq 1 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
"$binary" &
pid=$!
capture_preview
sleep 0.5
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INNER
  } >"$work/on_display.sh"
  xvfb-run -a -s "-screen 0 800x900x24" bash "$work/on_display.sh"
else
  if [[ -z "${LARKBOX_EXE:-}" ]]; then
    cmake -S . -B build/screenshot-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DLARKBOX_BUILD_TESTS=OFF -DLARKBOX_BUILD_BENCH=OFF "${hosts[@]}" >/dev/null
    cmake --build build/screenshot-windows --target larkbox
    LARKBOX_EXE=build/screenshot-windows/win/larkbox.exe
  fi
  exe=$(readlink -f "$LARKBOX_EXE")
  bash tests/windows/prepare_wine_prefix.sh "$work/prefix" /bin/true >/dev/null
  export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
  export DISPLAY=":$(cat "$work/prefix.display")"
  user=$(ls "$WINEPREFIX/drive_c/users" | grep -v -x Public | head -n 1)
  place_player_folder "$WINEPREFIX/drive_c/users/$user/AppData"
  wine "$exe" </dev/null >/dev/null 2>&1 &
  pid=$!
  capture_preview
  sleep 0.5
  kill "$pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
fi
echo "$output"
