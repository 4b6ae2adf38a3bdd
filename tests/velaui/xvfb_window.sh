#!/usr/bin/env bash
# A real window under Xvfb: the gallery opens a window titled "GalleryDlg"
# of class "VelaClient" on an X server. Skipped (77) where Xvfb is missing.
set -u
command -v Xvfb >/dev/null || exit 77
command -v xwininfo >/dev/null || exit 77
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -noreset >/dev/null 2>&1 &
xvfb=$!
gallery=""
cleanup() {
  [ -n "$gallery" ] && kill -9 "$gallery" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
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
