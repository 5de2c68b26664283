#!/usr/bin/env bash
# Makes the Wine prefix of a Windows test run afresh (a CTest set-up step), then keeps
# its wineserver running for the tests, detached from CTest's output, so that each
# test program starts in about a second. It also starts the virtual display (Xvfb) the
# window tests draw on. tests/wine/stop_wine_prefix.sh ends both.
#
#   prepare_wine_prefix.sh PREFIX OPENER_SCRIPT [SCREEN [DPI]]
#
# OPENER_SCRIPT becomes the prefix's browser: Wine's launcher for web addresses starts
# it with the URL as its argument (the openUrl tests). The display's number goes into
# PREFIX.display, where run-under-wine.sh and the window tests' scripts read it.
# SCREEN is the display's size (1024x900 by default), DPI the prefix's (96 by default;
# tests/wine/set_wine_dpi.sh says how).
set -euo pipefail
prefix=$1 opener=$2 screen=${3:-1024x900} dpi=${4:-96}
here=$(dirname "$0")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='

bash "$here/stop_wine_prefix.sh" "$prefix"  # what an earlier run of this prefix left
# The display's files lie beside the prefix, which is made afresh below.
bash "$here/start_display.sh" "$prefix" "$screen"
# Every Wine process of the prefix on this display, the prefix's desktop process
# (started by wineboot) included.
export DISPLAY=":$(cat "$prefix.display")"

rm -rf "$prefix"
mkdir -p "$prefix"
wineboot -i </dev/null >/dev/null 2>&1
wineserver -w

setsid wineserver -f -p </dev/null >/dev/null 2>&1 &

reg() { wine reg add "$@" /f </dev/null >/dev/null 2>&1; }
# Wine splits the value at commas and each command like a Windows command line, so
# the script's path is quoted: the build tree may lie below a folder with a space.
reg 'HKCU\Software\Wine\WineBrowser' /v Browsers /t REG_SZ /d "/bin/sh \"$opener\""
# No window manager runs on the display: Wine places and focuses its windows itself
# instead of waiting (two seconds each time) for one to map or withdraw them.
reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
# The layout's faces by their Chinese and English names, as a Chinese Windows has them,
# are the Noto CJK faces here (fonts-noto-cjk); so are the Chinese texts of the
# system's own dialogs (message boxes), through the font links of its UI faces.
replacements='HKCU\Software\Wine\Fonts\Replacements'
for face in 宋体 SimSun 新宋体 NSimSun; do
  reg "$replacements" /v "$face" /t REG_SZ /d 'Noto Serif CJK SC'
done
for face in 微软雅黑 'Microsoft YaHei' 'Microsoft YaHei UI'; do
  reg "$replacements" /v "$face" /t REG_SZ /d 'Noto Sans CJK SC'
done
links='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
for face in Tahoma 'MS Shell Dlg' 'MS Shell Dlg 2' 'Segoe UI'; do
  reg "$links" /v "$face" /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK SC'
done
[[ $dpi == 96 ]] || bash "$here/set_wine_dpi.sh" "$prefix" "$dpi"
echo "Wine prefix ready: $prefix, display $DISPLAY ($screen, $dpi dpi)"
