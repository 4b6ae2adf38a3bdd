#!/usr/bin/env bash
# A real window under Xvfb: the gallery opens a window titled "GalleryDlg"
# of class "VelaClient" on an X server. Skipped (77) where Xvfb is missing.
set -u
command -v Xvfb >/dev/null || exit 77
command -v xwininfo >/dev/null || exit 77
work=$(mktemp -d)
gallery=""
xvfb=""
cleanup() {
  [ -n "$gallery" ] && kill -9 "$gallery" 2>/dev/null
  [ -n "$xvfb" ] && kill -9 "$xvfb" 2>/dev/null
  wait $xvfb $gallery 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb "$work" || exit 1
DISPLAY=$display SDL_VIDEODRIVER=x11 DBUS_SESSION_BUS_ADDRESS=disabled: "$1" &
gallery=$!
for _ in $(seq 100); do
  if DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q '"GalleryDlg"'; then
    exit 0
  fi
  kill -0 "$gallery" 2>/dev/null || { echo "the gallery ended before showing its window"; exit 1; }
  sleep 0.1
done
echo "no GalleryDlg window appeared"
exit 1
