#!/usr/bin/env bash
# Makes the Wine prefix of a Windows test run afresh (a CTest set-up step), then keeps
# its wineserver running for the tests, detached from CTest's output, so that each
# test program starts in about a second. tests/windows/stop_wine_prefix.sh ends it.
#
#   prepare_wine_prefix.sh PREFIX OPENER_SCRIPT
#
# OPENER_SCRIPT becomes the prefix's browser: Wine's launcher for web addresses starts
# it with the URL as its argument (the openUrl tests).
set -euo pipefail
prefix=$1 opener=$2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='

wineserver -k 2>/dev/null || true  # a server left from an earlier run of this prefix
rm -rf "$prefix"
mkdir -p "$prefix"
wineboot -i </dev/null >/dev/null 2>&1
wineserver -w

setsid wineserver -f -p </dev/null >/dev/null 2>&1 &
wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /t REG_SZ /d "/bin/sh $opener" /f \
  </dev/null >/dev/null 2>&1
echo "Wine prefix ready: $prefix"
