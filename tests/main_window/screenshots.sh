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
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$work/page$page.png")
  [ "$size" = "1280 720" ] || { echo "page $page is $size, not 1280 720"; exit 1; }
done
distinct=$(md5sum "$work"/page*.png | cut -d' ' -f1 | sort -u | wc -l)
[ "$distinct" -eq 5 ] || { echo "only $distinct different pages among five"; exit 1; }
if "$clavio" --screenshot "$work/x.png" --page 9 2>/dev/null; then echo "--page 9 was accepted"; exit 1; fi
echo "five pages drawn"
