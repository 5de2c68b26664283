#!/usr/bin/env bash
# The Windows installer made from this build's larkbox.exe with the release's NSIS
# script (packaging/windows/larkbox.nsi), run silently under Wine: the program lands in
# the player's own programs folder with a Start menu entry and an entry among the
# installed programs, and its uninstaller removes all of it again.
#
#   check_installer.sh RUN_UNDER_WINE PREFIX larkbox.exe larkbox.ico NSI_SCRIPT
set -euo pipefail
runner=$1 prefix=$2 program=$3 icon=$4 script=$5
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

makensis -V2 -INPUTCHARSET UTF8 -DPROGRAM="$program" -DICON="$icon" -DOUTFILE="$work/larkbox-setup.exe" "$script"
bash "$runner" "Z:$work/larkbox-setup.exe" /S

local_folder=$(bash "$runner" cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')
programs_menu=$(bash "$runner" cmd /c 'echo %APPDATA%\Microsoft\Windows\Start Menu\Programs' | tr -d '\r')
installed=$(winepath -u "$local_folder\\Programs\\larkbox")
menu=$(winepath -u "$programs_menu")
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
echo "installed: $(ls "$installed" | tr '\n' ' ')and $menu/云雀盒.lnk"

# _?= runs the uninstaller in place, so the call returns when it is done.
bash "$runner" "$local_folder\\Programs\\larkbox\\uninstall.exe" /S "_?=$local_folder\\Programs\\larkbox"
rm -f "$installed/uninstall.exe"  # the one file an in-place uninstaller cannot remove
rmdir "$installed" 2>/dev/null || true
[ ! -e "$installed" ] || fail "left behind: $(ls "$installed")"
[ ! -e "$menu/云雀盒.lnk" ] || fail "the Start menu entry is left"
if bash "$runner" reg query "$key" >/dev/null 2>&1; then fail "the installed-programs entry is left"; fi
[[ $failed == 0 ]] && echo "uninstalled: nothing left"
exit $failed
