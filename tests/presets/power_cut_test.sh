#!/usr/bin/env bash
# A power cut after an install never costs the player's settings. The game's folder and
# the data folder lie on an ext4 file system in an image on a loop device; the preset
# runner installs preset 1 over the player's files (tests/presets/fixtures/player_folder),
# and the image is copied 1, 10 and 40 s after the install returned: each copy is the
# disk as a power cut at that moment would leave it (what the file system has not yet
# written to the device is not in it). On each copy, after the journal is replayed, a
# restore must give back the player's files byte for byte: the backup is whole at every
# moment.
#
#   [LARKBOX_PATH_PREFIX=Z:] power_cut_test.sh FIXTURE_DIR RUNNER...
#
# RUNNER... is the command that runs larkbox_preset_runner. LARKBOX_PATH_PREFIX goes
# before every path handed to it: "Z:" for a Windows runner under Wine, which sees the
# Linux root as drive Z:. Exit code 77 (skipped) when no loop device can
# be made here: that needs root and a system that lets a container use loop devices.
set -euo pipefail
fixture=$1
shift
prefix=${LARKBOX_PATH_PREFIX:-}
runner=("$@")

skip() {
  echo "skipped: $*" >&2
  exit 77
}
[[ $(id -u) == 0 ]] || skip "making a loop device and mounting it needs root"
for tool in losetup mkfs.ext4 e2fsck mount umount; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
# What is mounted and attached now, each image's loop device by its folder; the clean-up
# detaches only these, never a device another test may have attached since.
declare -A loop_of=()
cleanup() {
  for point in "${!loop_of[@]}"; do unmount_image "$point" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Attaches an image to a free loop device and mounts it at a folder.
mount_image() {
  local image=$1 point=$2 loop
  mkdir -p "$point"
  loop=$(losetup --find --show "$image" 2>/dev/null) || return 1
  loop_of[$point]=$loop
  mount -t ext4 "$loop" "$point" 2>/dev/null || return 1
}
unmount_image() {
  local point=$1
  umount "$point" 2>/dev/null || true
  losetup -d "${loop_of[$point]}"
  unset "loop_of[$point]"
}

# Delayed allocation, the journal committed every 5 s and dirty data written back after
# about 30 s: ext4's defaults, under which an unflushed file reaches the device late.
truncate -s 64M "$work/disk.img"
mkfs.ext4 -q -F "$work/disk.img"
mount_image "$work/disk.img" "$work/disk" || skip "no loop device can be made or mounted here"

config=Local/TslGame/Saved/Config/WindowsNoEditor
mkdir -p "$work/disk/Roaming" "$work/disk/$config" "$work/disk/share"
cp -p "$fixture"/* "$work/disk/$config/"
# The player's files have long been on the disk.
sync -f "$work/disk"

folders() { echo "$prefix$1/Roaming/" "$prefix$1/share/"; }
# shellcheck disable=SC2046
installed=$("${runner[@]}" $(folders "$work/disk") 1)
echo "install: $installed"
[[ $installed == *"1 installed"* ]] || { echo "the install did not go through" >&2; exit 1; }
start=$(date +%s.%N)

delays=(1 10 40)
for delay in "${delays[@]}"; do
  sleep "$(awk -v start="$start" -v delay="$delay" -v now="$(date +%s.%N)" \
    'BEGIN { left = start + delay - now; print (left > 0 ? left : 0) }')"
  cp --sparse=always "$work/disk.img" "$work/cut-$delay.img"
done
unmount_image "$work/disk"

status=0
for delay in "${delays[@]}"; do
  image=$work/cut-$delay.img
  # Replays the journal, as mounting after a power cut would.
  e2fsck -fy "$image" >/dev/null 2>&1 || [[ $? -le 1 ]] || { echo "after $delay s: e2fsck failed"; status=1; continue; }
  mount_image "$image" "$work/cut" || { echo "after $delay s: the copy does not mount"; status=1; continue; }
  backup=$work/cut/share/larkbox/preset-backup
  echo "after $delay s: list.txt: $(stat -c '%s bytes' "$backup/list.txt" 2>/dev/null || echo missing);" \
    "copies: $(cd "$backup/files" 2>/dev/null && stat -c '%n %s bytes,' -- * | tr '\n' ' ' || echo none)"
  # shellcheck disable=SC2046
  restored=$("${runner[@]}" $(folders "$work/cut") restore || true)
  if [[ $restored == *"restore restored"* ]] && diff -r "$fixture" "$work/cut/$config" >/dev/null; then
    echo "after $delay s: the backup is whole; restore gave the player's files back"
  else
    echo "after $delay s: restore said '${restored//$'\n'/ }'; the player's files are not back:"
    diff -rq "$fixture" "$work/cut/$config" || true
    status=1
  fi
  unmount_image "$work/cut"
done
exit $status
