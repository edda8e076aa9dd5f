#!/usr/bin/env bash
# Maps a small tmpfs as a Wine drive and runs full_disk_tests on it. Needs
# root to mount; where mounting is not permitted it says why and exits 77,
# which ctest reports as skipped.
# Usage: full_disk_test.sh <wine> <full_disk_tests.exe>
set -u
wine=$1
program=$2

skip() {
  echo "SKIPPED: $*"
  exit 77
}

[ "$(id -u)" -eq 0 ] || skip "mounting a tmpfs needs root (running as uid $(id -u))"
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX/dosdevices" ] ||
  skip "no Wine prefix with a dosdevices folder (WINEPREFIX=${WINEPREFIX:-unset})"

letter=""
for candidate in r s t u v w; do
  if [ ! -e "$WINEPREFIX/dosdevices/$candidate:" ] && [ ! -L "$WINEPREFIX/dosdevices/$candidate:" ]; then
    letter=$candidate
    break
  fi
done
[ -n "$letter" ] || skip "no free drive letter among R: to W: in $WINEPREFIX/dosdevices"

mountpoint=$(mktemp -d /tmp/zerka-full-disk.XXXXXX)
cleanup() {
  rm -f "$WINEPREFIX/dosdevices/$letter:"
  umount "$mountpoint" 2>/dev/null
  rmdir "$mountpoint"
}
if ! message=$(mount -t tmpfs -o size=8m zerka-full-disk "$mountpoint" 2>&1); then
  rmdir "$mountpoint"
  skip "mounting a tmpfs is not permitted here: $message"
fi
trap cleanup EXIT
ln -s "$mountpoint" "$WINEPREFIX/dosdevices/$letter:"

drive="${letter^^}:\\"
echo "8 MiB tmpfs at $mountpoint mapped as drive $drive"
"$wine" "$program" "$drive"
