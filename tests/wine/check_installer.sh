#!/usr/bin/env bash
# The Windows installer made from this build's larkbox.exe with the release's NSIS
# script (packaging/windows/larkbox.nsi), run under Wine: installed silently, the
# program lands in the player's own programs folder with a Start menu entry and an entry
# among the installed programs with its size, and its uninstaller removes all of it
# again, the program's caches in its data folder with it. The player's own files (the
# settings file with the API key, the preset backup) stay unless the player answers 是: a silent uninstall keeps them, an uninstall answered
# with Return (否, the default) keeps them and says so in a second box, one answered 是
# removes them.
#
#   check_installer.sh RUN_UNDER_WINE PREFIX larkbox.exe larkbox.ico NSI_SCRIPT
set -euo pipefail
runner=$1 prefix=$2 program=$3 icon=$4 script=$5
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
export DISPLAY=":$(cat "$prefix.display")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

makensis -V2 -INPUTCHARSET UTF8 -DPROGRAM="$program" -DICON="$icon" -DOUTFILE="$work/larkbox-setup.exe" "$script"
install() { bash "$runner" "Z:$work/larkbox-setup.exe" /S; }
install

local_folder=$(bash "$runner" cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')
roaming_folder=$(bash "$runner" cmd /c 'echo %APPDATA%' | tr -d '\r')
programs_menu=$(bash "$runner" cmd /c 'echo %APPDATA%\Microsoft\Windows\Start Menu\Programs' | tr -d '\r')
installed=$(winepath -u "$local_folder\\Programs\\larkbox")
menu=$(winepath -u "$programs_menu")
settings=$(winepath -u "$roaming_folder\\larkbox")
backup=$(winepath -u "$local_folder\\larkbox\\preset-backup")
uninstaller="$local_folder\\Programs\\larkbox\\uninstall.exe"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\larkbox'
failed=0
fail() {
  echo "$*"
  failed=1
}

cmp -s "$installed/larkbox.exe" "$program" || fail "larkbox.exe is not in $installed"
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller in $installed"
[ -f "$menu/云雀盒.lnk" ] || fail "no Start menu entry in $menu"
entry=$(bash "$runner" reg query "$key" /v DisplayName || true)
grep -q 'larkbox' <<<"$entry" || fail "no entry among the installed programs"
# EstimatedSize: the installed files in KiB, as Windows lists the program's size.
size=$(bash "$runner" reg query "$key" /v EstimatedSize | awk '/EstimatedSize/ {print $3}' | tr -d '\r')
bytes=$(cat "$installed"/* | wc -c)
[[ $size == 0x* ]] && ((size == bytes / 1024)) ||
  fail "EstimatedSize is '$size', not $((bytes / 1024)) (KiB of the installed files)"
echo "installed: $(ls "$installed" | tr '\n' ' ')and $menu/云雀盒.lnk, $((size)) KiB"

# The player's own files, as larkbox leaves them.
plant_players_files() {
  mkdir -p "$settings" "$backup/files"
  printf '[pubg]\r\napi_key = players-own-key\r\n' >"$settings/larkbox.ini"
  printf 'larkbox preset backup 1\nreplaced\tEngine.ini\t40\t1.0\t1.0\t0.0\n' >"$backup/list.txt"
  printf '[Core.System]\r\nplayers=own\r\n' >"$backup/files/Engine.ini"
  (cd "$work" && mkdir -p kept && cp "$settings/larkbox.ini" "$backup/list.txt" "$backup/files/Engine.ini" kept/)
}
# What the program keeps for itself: drawn pictures and the look-ups' caches.
plant_program_caches() {
  mkdir -p "$(dirname "$backup")"
  for cache in drawn-pictures-621x742.bin drawn-pictures-932x1113.bin match-summaries.txt seasons.txt; do
    printf 'kept by larkbox\n' >"$(dirname "$backup")/$cache"
  done
}
players_files_kept() {
  cmp -s "$settings/larkbox.ini" "$work/kept/larkbox.ini" && cmp -s "$backup/list.txt" "$work/kept/list.txt" &&
    cmp -s "$backup/files/Engine.ini" "$work/kept/Engine.ini"
}
program_removed() {
  rm -f "$installed/uninstall.exe"  # the one file an in-place uninstaller cannot remove
  rmdir "$installed" 2>/dev/null || true
  [ ! -e "$installed" ] || fail "$1: left behind: $(ls "$installed")"
  [ ! -e "$menu/云雀盒.lnk" ] || fail "$1: the Start menu entry is left"
  if bash "$runner" reg query "$key" >/dev/null 2>&1; then fail "$1: the installed-programs entry is left"; fi
  left=$(find "$(dirname "$backup")" -maxdepth 1 -type f 2>/dev/null || true)
  [ -z "$left" ] || fail "$1: the program's caches are left: $left"
}

# Tells what a step showed when it failed nothing.
passed() {
  [[ $failed == 0 ]] && echo "$*"
  return 0
}

# Silently: _?= runs the uninstaller in place, so the call returns when it is done.
plant_players_files
plant_program_caches
bash "$runner" "$uninstaller" /S "_?=$local_folder\\Programs\\larkbox"
program_removed "silent uninstall"
players_files_kept || fail "a silent uninstall removed the player's settings or backup"
passed "uninstalled silently: the program gone, the player's settings and backup kept"

# As a player does it, keys on the uninstaller's pages and boxes (xdotool).
# shellcheck source=tests/wait_for.sh
source "$(dirname "$0")/../wait_for.sh"
# The uninstaller's pages are titled "云雀盒 (larkbox) 1.0 卸载: <page>", its boxes
# "云雀盒 (larkbox) 1.0 卸载".
page_shown() { xdotool search --name "卸载: $1\$"; }
box_shown() { xdotool search --name '^[^:]*卸载$'; }
window_gone() { ! xdotool getwindowname "$1"; }
press_on() {  # WINDOW KEY
  wait_for viewable "$1"
  xdotool windowfocus --sync "$1"
  xdotool key "$2"
}
answer() {  # KEY for the question; with Return (否), the box that says where
  local box
  wait_for page_shown 确认 || return 1
  press_on "$(page_shown 确认 | head -n 1)" Return
  wait_for box_shown || return 1
  box=$(box_shown | head -n 1)
  press_on "$box" "$1"
  wait_for window_gone "$box" || return 1
  if [[ $1 == Return ]]; then
    wait_for box_shown || return 1
    box=$(box_shown | head -n 1)
    press_on "$box" Return
    wait_for window_gone "$box" || return 1
  fi
  wait_for page_shown 完成 || return 1
  press_on "$(page_shown 完成 | head -n 1)" Return
}
uninstall_answering() {
  bash "$runner" "$uninstaller" "_?=$local_folder\\Programs\\larkbox" &
  local pid=$!
  if ! answer "$1"; then
    fail "uninstall answered $1: the uninstaller's pages and boxes were not as expected"
    kill "$pid" 2>/dev/null
  fi
  wait "$pid" || true
}

install
uninstall_answering Return
program_removed "uninstall answered 否"
players_files_kept || fail "an uninstall answered 否 removed the player's settings or backup"
passed "uninstalled, 否: the program gone, the player's settings and backup kept and named"

install
plant_program_caches
uninstall_answering y
program_removed "uninstall answered 是"
[ ! -e "$settings" ] || fail "uninstall answered 是: left $(find "$settings")"
[ ! -e "$(dirname "$backup")" ] || fail "uninstall answered 是: left $(find "$(dirname "$backup")")"
passed "uninstalled, 是: the program, the settings and the backup gone"
exit $failed
