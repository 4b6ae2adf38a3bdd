#!/usr/bin/env bash
# Builds Clavio's Debian package from a build folder, checks it (lintian,
# desktop-file-validate, appstreamcli), installs it, runs the installed
# program, then purges it and checks that nothing of it is left.
#
#   packaging/check-package.sh [build folder]      (default: build)
#
# Installing needs root: run as root or with sudo at hand, as
# scripts/install-deps.sh does. The build folder must have been built.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
app_id=org.clavio.Clavio

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

fail() {
  echo "check-package: $*" >&2
  exit 1
}

work=$(mktemp -d)
installed=0
cleanup() {
  # A failed check must not leave the package on the machine.
  if [ "$installed" = 1 ]; then
    $sudo apt-get purge -y -qq clavio >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- building the package"
rm -f "$build"/clavio_*.deb
cmake --build "$build" --target package >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$build"/clavio_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one clavio_*.deb in $build"
deb=$(readlink -f "${debs[0]}")
echo "$(basename "$deb")"

echo "-- lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

echo "-- desktop entry and metainfo"
dpkg-deb -x "$deb" "$work/content"
desktop-file-validate "$work/content/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net --explain "$work/content/usr/share/metainfo/$app_id.metainfo.xml"

echo "-- installing"
export DEBIAN_FRONTEND=noninteractive
installed=1
$sudo apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }
dpkg -L clavio | sort >"$work/files"

for file in /usr/bin/clavio /usr/lib/udev/rules.d/70-clavio.rules /usr/lib/modules-load.d/clavio.conf \
            /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
            /usr/share/polkit-1/actions/$app_id.policy /usr/libexec/clavio/clavio-setup \
            /usr/share/clavio/config.xml /usr/share/clavio/skins/theme1/Clavio.ico; do
  [ -f "$file" ] || fail "$file is not installed"
done
for side in 16 24 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${side}x${side}/apps/$app_id.png
  [ "$(identify -format '%wx%h' "$icon")" = "${side}x${side}" ] || fail "$icon is not ${side}x${side}"
done

echo "-- running the installed program"
# Each run from a folder of its own with a home of its own, so what the
# installed program reads comes from the package.
screenshot() {  # PROGRAM PNG
  local home
  home=$(mktemp -d "$work/home.XXXX")
  (cd "$home" && env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home" SDL_VIDEODRIVER=offscreen \
    DBUS_SESSION_BUS_ADDRESS=disabled: "$1" --demo --screenshot "$2")
}
screenshot clavio "$work/installed.png" || fail "the installed clavio failed"
read -r size colours < <(identify -format '%wx%h %k\n' "$work/installed.png")
[ "$size" = 1280x720 ] || fail "the screenshot is $size, not 1280x720"
[ "$colours" -gt 1 ] || fail "the screenshot is one flat colour"
# A window drawn without its skin, texts or models still has many colours:
# the installed program must draw what the built one draws.
screenshot "$(readlink -f "$build/Clavio")" "$work/built.png" || fail "the built Clavio failed"
differing=$(compare -metric AE -fuzz 2% "$work/installed.png" "$work/built.png" null: 2>&1) || true
differing=${differing%% *}
[ "${differing%%.*}" -lt 9216 ] 2>/dev/null || fail "the installed program draws otherwise than the built one ($differing pixels differ)"
echo "screenshot $size, $colours colours, $differing pixels unlike the built program's"

echo "-- purging"
$sudo apt-get purge -y -qq clavio >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge failed"; }
installed=0
! dpkg -L clavio >/dev/null 2>&1 || fail "dpkg still knows clavio's files"
left=0
while read -r path; do
  # Shared folders such as /usr/share stay; the package's own files and
  # folders go.
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == *clavio* ]]; }; then
    echo "left behind: $path" >&2
    left=1
  fi
done <"$work/files"
if find /usr /etc /var/lib -iname '*clavio*' -print -quit 2>/dev/null | grep -q .; then
  find /usr /etc /var/lib -iname '*clavio*' 2>/dev/null | sed 's/^/left behind: /' >&2
  left=1
fi
[ "$left" = 0 ] || fail "the purge left files behind"
echo "-- package checks passed"
