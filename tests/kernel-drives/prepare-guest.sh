#!/usr/bin/env bash
# Makes what the kernel-drive tests boot, in CACHE (a folder under the build tree), once:
#
#   CACHE/boot-kernel      Debian 12's own kernel, unpacked from its package (nothing installed),
#                          uncompressed: qemu starts it directly, which saves the 10-20 s that
#                          the emulated processor takes to unpack it at each boot
#   CACHE/initrd.cpio.gz   busybox-static, the modules for the disk, the host's root over 9p,
#                          FAT, exFAT, ext4 and their character sets, the write-logging target,
#                          loop devices, and guest-init.sh as /init
#
#   prepare-guest.sh CACHE
#
# Exits 0 when both are there, 77 with a line on standard error that names what is missing
# (a package, or the kernel package that could not be downloaded), anything else on an error.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${1:?usage: prepare-guest.sh CACHE}
mkdir -p "$cache"
cd "$cache"
# One preparation at a time: tests started together wait for the first.
exec 9> .lock
flock 9

# The modules, by their file names under kernel/; their dependencies are added from each
# module's own "depends=" field, as depmod would write them into modules.dep.
wanted=(virtio_pci virtio_blk 9pnet_virtio 9p vfat exfat nls_utf8 nls_cp437 nls_ascii
        nls_iso8859-1 ext4 crc32c_generic dm-log-writes loop)

# The initramfs is made again when the list of modules or guest-init.sh changed.
made_from=$(printf '%s\n' "${wanted[@]}" | cat - "$here/guest-init.sh")
if [ -f boot-kernel ] && [ -f initrd.cpio.gz ] && [ "$made_from" = "$(cat init.used 2> /dev/null)" ]; then
  exit 0
fi

missing=()
command -v qemu-system-x86_64 > /dev/null || missing+=(qemu-system-x86)
[ -x /bin/busybox ] && /bin/busybox --list | grep -x insmod > /dev/null || missing+=(busybox-static)
command -v dmsetup > /dev/null || [ -x /sbin/dmsetup ] || missing+=(dmsetup)
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing packages: ${missing[*]} (scripts/install-deps.sh installs them, as root)" >&2
  exit 77
fi

if [ ! -f kernel.deb ]; then
  # The kernel that Debian 12's linux-image-amd64 stands for today.
  package=$(apt-cache depends linux-image-amd64 2> /dev/null |
            sed -n 's/^ *Depends: \(linux-image-[0-9].*-amd64\)$/\1/p' | head -1)
  if [ -z "$package" ]; then
    echo "no linux-image-amd64 in the package lists (run apt-get update)" >&2
    exit 77
  fi
  rm -rf download && mkdir download
  if ! (cd download && apt-get download -qq "$package" > /dev/null 2>&1); then
    echo "the kernel package $package could not be downloaded" >&2
    exit 77
  fi
  mv download/*.deb kernel.deb
  rm -rf download
fi
# Unpacked only while the initramfs is made: the whole tree is some 400 MB.
rm -rf kernel
dpkg-deb -x kernel.deb kernel
trap 'rm -rf "$cache/kernel" "$cache/initrd"' EXIT

modules=$(echo kernel/lib/modules/*)
release=$(basename "$modules")
# The kernel image is an xz stream behind a small unpacker; the stream holds the kernel as an
# ELF file with an entry point (PVH) that qemu can start. Any other image is started as it is.
vmlinuz="kernel/boot/vmlinuz-$release"
offset=$(LC_ALL=C grep -aboP '\xfd7zXZ\x00' "$vmlinuz" | head -1 | cut -d: -f1)
if [ -n "$offset" ] &&
   xz -dc --single-stream < <(tail -c +$((offset + 1)) "$vmlinuz") > boot-kernel.partial \
     2> /dev/null &&
   [ "$(head -c 4 boot-kernel.partial | tail -c 3)" = ELF ]; then
  :
else
  cp "$vmlinuz" boot-kernel.partial
fi

# Every module wanted and what it depends on, each after its dependencies.
path_of() { find "$modules/kernel" -name "$1.ko" -o -name "$(echo "$1" | tr _ -).ko" | head -1; }
depends_of() { tr '\0' '\n' < "$1" | sed -n 's/^depends=//p' | head -1 | tr , ' '; }
declare -A needed=()
order=()
add() {
  local file dependency
  file=$(path_of "$1")
  [ -n "$file" ] || { echo "the kernel has no module $1" >&2; exit 1; }
  [ -z "${needed[$file]:-}" ] || return 0
  needed[$file]=1
  for dependency in $(depends_of "$file"); do add "$dependency"; done
  order+=("$file")
}
for module in "${wanted[@]}"; do add "$module"; done

rm -rf initrd && mkdir -p initrd/bin initrd/modules initrd/proc initrd/sys initrd/dev
cp /bin/busybox initrd/bin/
for applet in $(/bin/busybox --list); do
  [ "$applet" = busybox ] || ln -s busybox "initrd/bin/$applet"
done
for file in "${order[@]}"; do
  cp "$file" initrd/modules/
  basename "$file" >> initrd/modules/load-order
done
cp "$here/guest-init.sh" initrd/init
(cd initrd && find . | /bin/busybox cpio -o -H newc 2> /dev/null) | gzip -1 > initrd.cpio.gz.partial

mv boot-kernel.partial boot-kernel
mv initrd.cpio.gz.partial initrd.cpio.gz
printf '%s\n' "$made_from" > init.used
