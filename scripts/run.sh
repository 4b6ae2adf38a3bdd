#!/usr/bin/env bash
# Installs what Clavio needs, builds it and starts it. When no keyboard of a
# vendor listed in data/config.xml is attached, it starts in demo mode, with
# a simulated keyboard.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build

keyboard_attached() {
  local vid
  for vid in $(grep -o 'vid="[^"]*"' data/config.xml | sed -E 's/vid="(0[xX])?([0-9A-Fa-f]+)"/\2/' | sort -u); do
    vid=$(printf '%08X' "0x$vid")
    if cat /sys/class/hidraw/*/device/uevent 2>/dev/null | grep -qi "^HID_ID=[0-9A-F]*:$vid:"; then
      return 0
    fi
  done
  return 1
}

args=("$@")
if [ ${#args[@]} -eq 0 ] && ! keyboard_attached; then
  args=(--demo)
fi
exec ./build/Clavio "${args[@]}"
