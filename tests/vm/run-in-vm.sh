#!/usr/bin/env bash
# Runs one command inside a small QEMU virtual machine that boots Debian's own
# kernel with uhid, hidraw, evdev and uinput, and exits with the command's
# status.
#
#   tests/vm/run-in-vm.sh [--rw DIR]... [--ro DIR]... [--timeout SECONDS] [--] COMMAND [ARG]...
#
# The machine sees the host's / read-only, so the build's dynamically linked
# programs run unchanged inside, with /tmp and /run empty. Each --rw folder
# (the current folder when none is given) is shared read-write at the same
# path, each --ro folder read-only; give the source tree with --ro when it
# may lie under /tmp. The command starts in the current folder, as root, with
# systemd-udevd running (when the host has it) and CLAVIO_IN_VM=1. Its
# output is the serial console.
#
# The kernel package is fetched once with apt into $CLAVIO_VM_CACHE (default
# ~/.cache/clavio-vm); nothing is installed on the host. Software emulation
# is used unless the processor has hardware virtualisation. The whole run is
# bounded by --timeout (default $CLAVIO_VM_TIMEOUT or 300 s).
set -euo pipefail

die() {
  echo "run-in-vm: $*" >&2
  exit 2
}

shared=()  # "rw DIR" or "ro DIR"
timeout_s=${CLAVIO_VM_TIMEOUT:-300}
while [ $# -gt 0 ]; do
  case $1 in
    --rw | --ro) shared+=("${1#--} $(cd "$2" && pwd -P)"); shift 2 ;;
    --timeout) timeout_s=$2; shift 2 ;;
    --) shift; break ;;
    -*) die "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || die "no command given"
has_rw=false
for share in "${shared[@]}"; do [ "${share%% *}" = rw ] && has_rw=true; done
$has_rw || shared+=("rw $(pwd -P)")
# A folder inside another is mounted after it.
mapfile -t shared < <(printf '%s\n' "${shared[@]}" | sort -k2)

source_root=$(cd "$(dirname "$0")/../.." && pwd)
install_hint="install what it needs with $source_root/scripts/install-deps.sh"
qemu=$(command -v qemu-system-x86_64 || true)
[ -n "$qemu" ] || die "qemu-system-x86_64 is missing: $install_hint"
busybox=/bin/busybox
# The static build is the one that runs in an initramfs with no libraries.
if ! [ -x "$busybox" ] || readelf -l "$busybox" 2>/dev/null | grep -q INTERP; then
  die "a static busybox (/bin/busybox) is missing: $install_hint"
fi
for tool in cpio xz dpkg-deb apt-get; do
  command -v "$tool" >/dev/null || die "$tool is missing: $install_hint"
done

# ------------------------------------------------------------------ kernel
# The modules the machine loads, in an order that satisfies their
# dependencies (busybox's insmod does not resolve them).
modules=(evdev uinput hid uhid hid-generic virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci
  9pnet 9pnet_virtio netfs fscache 9p)

cache=${CLAVIO_VM_CACHE:-${XDG_CACHE_HOME:-${HOME:-/var/tmp}/.cache}/clavio-vm}
mkdir -p "$cache"

# The kernel package that linux-image-amd64 currently stands for; when the
# package lists cannot say, the newest kernel already in the cache.
kernel_package() {
  local name
  name=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
  if [ -z "$name" ]; then
    name=$(find "$cache" -mindepth 2 -maxdepth 2 -name vmlinux -printf '%h\n' | xargs -r -n1 basename | sort -V | tail -1)
  fi
  echo "$name"
}

fetch_kernel() {
  local package=$1 into=$2 work
  work=$(mktemp -d)
  # apt's download user must be able to write there.
  chmod 777 "$work"
  echo "run-in-vm: fetching $package into $into" >&2
  (cd "$work" && apt-get download -q "$package" >/dev/null 2>"$work/apt.err") ||
    { cat "$work/apt.err" >&2; rm -rf "$work"; die "could not download $package (run apt-get update?)"; }
  dpkg-deb -x "$work"/*.deb "$work/root"
  rm -rf "$into.part"
  mkdir -p "$into.part/modules"
  local m path
  for m in "${modules[@]}"; do
    path=$(find "$work/root/lib/modules" -name "$m.ko" -print -quit)
    [ -n "$path" ] || { rm -rf "$work" "$into.part"; die "$package has no module $m.ko"; }
    cp "$path" "$into.part/modules/"
  done
  # PVH boot of the plain ELF kernel skips the boot loader and the
  # decompression, which are slow under emulation.
  local image offset
  image=$(ls "$work"/root/boot/vmlinuz-*)
  offset=$(LC_ALL=C grep -m1 -obUaP '\xfd7zXZ\x00' "$image" | cut -d: -f1)
  [ -n "$offset" ] || { rm -rf "$work" "$into.part"; die "$image is not an xz-compressed kernel"; }
  # xz stops after the kernel's stream; what follows it is not read.
  xz -dc --single-stream <(tail -c +$((offset + 1)) "$image") >"$into.part/vmlinux"
  rm -rf "$work"
  mv "$into.part" "$into"
  # Kernels the package lists no longer name are not needed again.
  find "$cache" -mindepth 1 -maxdepth 1 -type d ! -path "$into" -exec rm -rf {} +
}

package=$(kernel_package)
if [ -z "$package" ] && [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq >/dev/null 2>&1 || true
  package=$(kernel_package)
fi
[ -n "$package" ] || die "cannot tell which kernel package to fetch: run apt-get update, or $install_hint"
kernel_dir=$cache/$package
# Machines started side by side fetch the kernel once.
exec {cache_lock}>"$cache/.lock"
flock "$cache_lock"
[ -f "$kernel_dir/vmlinux" ] || fetch_kernel "$package" "$kernel_dir"
exec {cache_lock}>&-

# ------------------------------------------------------------------ initramfs and job
job=$(mktemp -d)
cleanup() { rm -rf "$job"; }
trap cleanup EXIT

mkdir -p "$job/initramfs"/{bin,dev,proc,sys,newroot,modules} "$job/share"
cp "$busybox" "$job/initramfs/bin/busybox"
cp "$kernel_dir"/modules/*.ko "$job/initramfs/modules/"
marker="clavio-vm-exit-$$-$RANDOM"

{
  echo '#!/bin/busybox sh'
  echo '/bin/busybox --install -s /bin'
  echo 'export PATH=/bin'
  echo "marker=$marker"
  cat <<'EOF'
fail() { echo "run-in-vm (inside): $*"; echo "$marker 125"; poweroff -f; }
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
EOF
  echo "for m in ${modules[*]}; do insmod /modules/\$m.ko || fail \"cannot load \$m\"; done"
  cat <<'EOF'
p9=trans=virtio,version=9p2000.L,msize=262144
mount -t 9p -o $p9,ro,cache=loose host /newroot || fail "cannot mount the host's /"
mount -t tmpfs tmpfs /newroot/tmp
mount -t tmpfs tmpfs /newroot/run
mkdir -p /dev/shm /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t devpts devpts /dev/pts
mount -o bind /dev /newroot/dev
mount -o bind /proc /newroot/proc
mount -o bind /sys /newroot/sys
mkdir -p /newroot/run/clavio-vm
mount -t 9p -o $p9 job /newroot/run/clavio-vm || fail "cannot mount the job folder"
n=0
while read -r mode dir; do
  mkdir -p "/newroot$dir"
  mount -t 9p -o $p9,$mode share$n "/newroot$dir" || fail "cannot mount $dir"
  n=$((n + 1))
done < /newroot/run/clavio-vm/shared
# The host's tree becomes the machine's root rather than a chroot inside
# it, so tools that refuse to act in a chroot (udevadm settle) work.
exec switch_root /newroot /bin/busybox sh /run/clavio-vm/last.sh
fail "cannot switch to the host's tree"
EOF
} >"$job/initramfs/init"
chmod +x "$job/initramfs/init"
(cd "$job/initramfs" && find . | cpio -o -H newc --quiet) >"$job/initramfs.cpio"

printf '%s\n' "${shared[@]}" >"$job/share/shared"
# The machine's first process from then on: the job, its status, power off.
printf '/bin/bash /run/clavio-vm/job.sh\necho "%s $?"\n/bin/busybox poweroff -f\n' "$marker" >"$job/share/last.sh"
{
  echo 'udevd=$(command -v systemd-udevd || ls /lib/systemd/systemd-udevd 2>/dev/null || true)'
  # udevd binds its event socket before it returns, so no event is missed.
  echo 'if [ -n "$udevd" ] && ! "$udevd" --daemon --resolve-names=never >/run/udevd.log 2>&1; then cat /run/udevd.log; fi'
  echo 'export CLAVIO_IN_VM=1 HOME=/root TERM=dumb'
  # The environment the tests are configured by goes along; the rest of the
  # host's (display, session bus, runtime folder) means nothing inside.
  env -0 | while IFS= read -r -d '' pair; do
    case ${pair%%=*} in
      PATH | LANG | LC_* | GTEST_* | CLAVIO_* | ASAN_* | UBSAN_* | LSAN_* | TSAN_*) printf 'export %q\n' "$pair" ;;
    esac
  done
  printf 'cd %q || { echo "run-in-vm: the current folder is not shared with the machine (--rw, --ro)"; exit 125; }\n' "$(pwd -P)"
  printf '%q ' "$@"
  echo
} >"$job/share/job.sh"

# ------------------------------------------------------------------ boot
accel=(-accel tcg -cpu max)
if [ -w /dev/kvm ] && grep -qwE 'vmx|svm' /proc/cpuinfo; then
  accel=(-accel kvm -cpu host)
fi
shares=(-virtfs "local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap"
  -virtfs "local,path=$job/share,mount_tag=job,security_model=none")
for i in "${!shared[@]}"; do
  readonly=off
  [ "${shared[$i]%% *}" = ro ] && readonly=on
  shares+=(-virtfs "local,path=${shared[$i]#* },mount_tag=share$i,security_model=none,readonly=$readonly")
done

set +e
timeout -k 10 "$timeout_s" "$qemu" -M pc "${accel[@]}" -m 1024 -smp 1 -nodefaults -no-reboot \
  -display none -serial stdio -monitor none \
  -kernel "$kernel_dir/vmlinux" -initrd "$job/initramfs.cpio" \
  -append "console=ttyS0 quiet panic=-1 rdinit=/init" \
  "${shares[@]}" </dev/null 2>&1 | tr -d '\r' | tee "$job/console" | grep -v "^$marker "
qemu_status=${PIPESTATUS[0]}
set -e

status=$(sed -n "s/^$marker \([0-9]*\)$/\1/p" "$job/console" | tail -1)
if [ -z "$status" ]; then
  if [ "$qemu_status" -eq 124 ]; then
    echo "run-in-vm: the machine did not finish within $timeout_s s" >&2
  else
    echo "run-in-vm: the machine stopped (status $qemu_status) before the command ended" >&2
  fi
  exit 1
fi
exit "$status"
