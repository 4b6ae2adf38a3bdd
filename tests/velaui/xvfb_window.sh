#!/usr/bin/env bash
# A real window under Xvfb: the gallery opens a window titled "GalleryDlg"
# of class "VelaClient" on an X server. Skipped (77) where Xvfb is missing.
set -u
command -v Xvfb >/dev/null || exit 77
command -v xwininfo >/dev/null || exit 77
work=$(mktemp -d)
# Xvfb picks a free display itself and names it, so a server left over by
# another run can never be mistaken for this one.
Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
gallery=""
cleanup() {
  [ -n "$gallery" ] && kill -9 "$gallery" 2>/dev/null
  kill -9 "$xvfb" 2>/dev/null
  wait "$xvfb" $gallery 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
display=:$(head -n1 "$work/display")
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
