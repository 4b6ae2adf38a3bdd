#!/usr/bin/env bash
# The gallery renders itself off-screen into a PNG.
set -euo pipefail
out=$(mktemp --suffix=.png)
trap 'rm -f "$out"' EXIT
for page in "" --domain; do
  "$1" $page --screenshot "$out"
  # A PNG starts with its signature and is more than a blank header.
  [ "$(head -c 8 "$out" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]
  [ "$(stat -c %s "$out")" -gt 10000 ]
done
