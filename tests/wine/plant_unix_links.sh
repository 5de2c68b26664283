#!/usr/bin/env bash
# Plants symbolic links on the Linux side for the Windows tests (a CTest set-up step).
# Wine 8 cannot make a Windows link (CreateSymbolicLinkW makes nothing, junctions are
# not supported), but it shows a Linux link to a folder as a reparse point when its
# attributes are read by path, so these folders stand in for planted links:
#
#   plant_unix_links.sh FOLDER
#
#   FOLDER/extract/target/sub       -> ../outside/folder     a folder link in the target
#   FOLDER/extract/target/real/sub  -> ../../outside/folder  one below a real folder
#   FOLDER/extract/target/alias     -> real                  one that stays inside
#   FOLDER/settings/config/larkbox  -> ../elsewhere          the settings' own folder
#   FOLDER/backup/share/larkbox/preset-backup -> ../../elsewhere   the preset backup
#
# The tests only ever extract, store or back up into these and check that nothing
# arrives at the links' targets; tests/wine/remove_unix_links.sh removes it all.
set -euo pipefail
folder=$1
rm -rf "$folder"
mkdir -p "$folder/extract/target/real" "$folder/extract/outside/folder" \
  "$folder/settings/config" "$folder/settings/elsewhere" \
  "$folder/backup/share/larkbox" "$folder/backup/elsewhere" \
  "$folder/backup/Roaming" "$folder/backup/Local/TslGame/Saved/Config/WindowsNoEditor"
ln -s ../outside/folder "$folder/extract/target/sub"
ln -s ../../outside/folder "$folder/extract/target/real/sub"
ln -s real "$folder/extract/target/alias"
ln -s ../elsewhere "$folder/settings/config/larkbox"
ln -s ../../elsewhere "$folder/backup/share/larkbox/preset-backup"
printf 'the player'"'"'s own engine settings\r\n' \
  >"$folder/backup/Local/TslGame/Saved/Config/WindowsNoEditor/Engine.ini"
echo "Linux links planted in $folder"
