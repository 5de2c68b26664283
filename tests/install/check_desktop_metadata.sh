#!/usr/bin/env bash
# The installed desktop entry and AppStream metainfo pass the validators that
# distributions and software centres run (desktop-file-validate; appstreamcli, offline),
# and the installed tree holds together: the entry's icon, the metainfo's id and
# launchable, and the icon files all use one id, which is the program's id.
#
#   check_desktop_metadata.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work" cmake --install "$build" --prefix /usr >"$work/install.log"
share="$work/usr/share"
desktop="$share/applications/$id.desktop"
metainfo="$share/metainfo/$id.metainfo.xml"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# desktop-file-validate exits non-zero only on errors; warnings count as failures here
# too. Its hints stay allowed: Categories=Game;Utility; lists the program under both
# menus on purpose.
if ! desktop-file-validate "$desktop" >"$work/desktop.txt" 2>&1 ||
   grep -E ': (error|warning): ' "$work/desktop.txt"; then
  fail "desktop-file-validate"
fi
cat "$work/desktop.txt"

appstreamcli validate --no-net --no-color "$metainfo" || fail "appstreamcli validate"
appstreamcli validate-tree --no-net --no-color "$work/usr" || fail "appstreamcli validate-tree"

# One id everywhere.
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's Icon is not $id"
grep -qx "Exec=larkbox" "$desktop" || fail "the desktop entry does not start larkbox"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
for size in 16 24 32 48 64 128 256 512; do
  [[ -f "$share/icons/hicolor/${size}x${size}/apps/$id.png" ]] || fail "no ${size} px icon named $id"
done
[[ $failed -eq 0 ]] && echo "ok: desktop entry, metainfo and icons of $id"
exit "$failed"
