#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Clavio needs.
# Safe to run again: packages already present are left as they are, and the
# package lists are refreshed only when something is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config ccache clang-14 lld-14 libclang-rt-14-dev
  libfuzzer-14-dev valgrind libgtest-dev libgmock-dev libbenchmark-dev
  # user interface
  libsdl2-dev libsdl2-image-dev libcairo2-dev libpango1.0-dev fonts-liberation2
  fonts-wqy-microhei librsvg2-bin
  # devices and input
  libhidapi-dev libudev-dev libevdev-dev libxkbcommon-dev xkb-data
  # storage, files, network
  libsqlite3-dev zlib1g-dev libminizip-dev libcurl4-openssl-dev libssl-dev libinih-dev
  # audio, screen, desktop
  libpulse-dev libfftw3-dev libx11-dev libxext-dev libsystemd-dev zenity xdg-utils
  # test tools
  xvfb xauth x11-utils xdotool imagemagick pulseaudio pulseaudio-utils sox dbus trayer openssl python3
  locales
  # the Debian package's checks (packaging/check-package.sh)
  lintian desktop-file-utils appstream
  # the virtual machine of the kernel tests (tests/vm): it boots Debian's own
  # kernel, which tests/vm/run-in-vm.sh fetches with apt into a cache
  qemu-system-x86 busybox-static cpio xz-utils udev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
