#!/usr/bin/env bash
# Sets the dpi of a Wine prefix: its LogPixels, under the user's desktop settings and the
# current hardware profile's fonts, as Windows keeps the display's scaling. Every
# program started afterwards sees that dpi (a per-monitor aware one draws at it, and the
# system's own dialogs scale); programs already running keep theirs.
#
#   set_wine_dpi.sh PREFIX DPI
set -euo pipefail
prefix=$1 dpi=$2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
# Right after the prefix's wineserver was ended (a new screen), the first reg call may
# fail while Wine starts again: a few tries, and a message naming the key if all fail.
for key in 'HKCU\Control Panel\Desktop' \
           'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
  for try in 1 2 3 4 5; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1 && break
    if [[ $try == 5 ]]; then
      echo "set_wine_dpi.sh: could not set LogPixels under $key" >&2
      exit 1
    fi
    sleep 1
  done
done
