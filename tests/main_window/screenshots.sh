#!/usr/bin/env bash
# Clavio --demo --screenshot draws every page off-screen: five 1280 x 720
# pictures, each different from the others.
set -eu
clavio=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run LANG=en_US.UTF-8
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
for page in 0 1 2 3 4; do
  "$clavio" --demo --screenshot "$work/page$page.png" --page "$page"
  # Width and height: big-endian words at bytes 16 and 20 of the PNG header.
  size=$(od -An -tu1 -j16 -N8 "$work/page$page.png" |
    awk '{ printf "%d %d", (($1 * 256 + $2) * 256 + $3) * 256 + $4, (($5 * 256 + $6) * 256 + $7) * 256 + $8 }')
  [ "$size" = "1280 720" ] || { echo "page $page is $size, not 1280 720"; exit 1; }
done
distinct=$(md5sum "$work"/page*.png | cut -d' ' -f1 | sort -u | wc -l)
[ "$distinct" -eq 5 ] || { echo "only $distinct different pages among five"; exit 1; }
if "$clavio" --screenshot "$work/x.png" --page 9 2>/dev/null; then echo "--page 9 was accepted"; exit 1; fi
echo "five pages drawn"
