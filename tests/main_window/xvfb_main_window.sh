#!/usr/bin/env bash
# The real window under Xvfb: Clavio --demo opens its main window, a click on
# each tab changes the page title, and a second start hands over to the
# first and ends with 0. Skipped (77) where Xvfb or xdotool is missing.
set -u
clavio=$1
for tool in Xvfb xdotool import compare; do command -v "$tool" >/dev/null || exit 77; done
work=$(mktemp -d)
first=""
xvfb=""
cleanup() {
  [ -n "$first" ] && kill -9 "$first" 2>/dev/null
  [ -n "$xvfb" ] && kill -9 "$xvfb" 2>/dev/null
  wait $xvfb $first 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb "$work" || exit 1
export DISPLAY=$display SDL_VIDEODRIVER=x11 DBUS_SESSION_BUS_ADDRESS=disabled: LANG=en_US.UTF-8
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$clavio" --demo >"$work/first.log" 2>&1 &
first=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Clavio$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  kill -0 "$first" 2>/dev/null || { echo "Clavio ended before showing its window"; cat "$work/first.log"; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "no Clavio window appeared"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 720 ] || { echo "the window is ${WIDTH}x$HEIGHT"; exit 1; }

# The page title, drawn at the left of the caption, for each tab in turn.
# The demo keyboard is found after start-up and the program then shows the
# key page by itself; the clicks start once the window has stopped changing.
title() { timeout 10 import -window "$window" -crop 340x44+96+3 +repage "$work/title$1.png" 2>/dev/null; }
changed() {  # whether title $1 differs from title $2
  local diff
  diff=$(compare -metric AE "$work/title$1.png" "$work/title$2.png" null: 2>&1 || true)
  [ "${diff%% *}" != 0 ]
}
still=0
timeout 10 import -window "$window" "$work/last.png" 2>/dev/null
for _ in $(seq 100); do
  sleep 0.2
  timeout 10 import -window "$window" "$work/now.png" 2>/dev/null
  diff=$(compare -metric AE "$work/now.png" "$work/last.png" null: 2>&1 || true)
  if [ "${diff%% *}" = 0 ]; then still=$((still + 1)); else still=0; fi
  mv "$work/now.png" "$work/last.png"
  [ "$still" -ge 5 ] && break
done
[ "$still" -ge 5 ] || { echo "the window never settled"; exit 1; }
title keys
previous=keys
for tab in 2 3 4 1; do
  case $tab in 4) y=$((720 - 10 - 71));; *) y=$((60 + 81 * tab + 40));; esac
  timeout 10 xdotool mousemove --window "$window" 40 "$y" click 1
  for _ in $(seq 100); do
    sleep 0.1
    title "$tab"
    changed "$tab" "$previous" && break
  done
  changed "$tab" "$previous" || { echo "tab $tab did not change the page title"; exit 1; }
  previous=$tab
done

timeout 20 "$clavio" --demo >"$work/second.log" 2>&1
status=$?
[ "$status" = 0 ] || { echo "the second start ended with $status"; cat "$work/second.log"; exit 1; }
grep -q "already running" "$work/second.log" || { echo "the second start did not hand over"; exit 1; }
kill -0 "$first" 2>/dev/null || { echo "the first Clavio ended"; exit 1; }
echo "window, tabs and hand-over work"
