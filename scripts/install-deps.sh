#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, plus any package named on the
# command line, when they are missing (as root). Output goes to standard error.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config libgtest-dev zlib1g-dev libisal-dev
          qt6-base-dev qt6-svg-dev libxcb1-dev fonts-nanum xvfb xauth xdotool x11-utils openbox
          dbus-daemon
          # Qt's own texts in Korean (the program loads qtbase_ko.qm at start)
          qt6-translations-l10n
          # the real window test's accessibility bus and its reader of the program's tree
          at-spi2-core dbus-bin python3-gi gir1.2-atspi-2.0
          # icons rendered at build time; the install tests' validators and file-manager stand-ins
          librsvg2-bin desktop-file-utils appstream shared-mime-info groff-base libglib2.0-dev
          libglib2.0-bin
          # Caja's own runner of file-manager actions (caja-actions-run), which the install tests
          # ask which action it offers for which file; it needs GTK but not Caja
          caja-actions
          # the system calls of the real program, for the order of its syncs and moves
          strace
          # the file systems users keep large files on, for the tests on loop-mounted images
          xfsprogs btrfs-progs ntfs-3g exfatprogs exfat-fuse dosfstools fusefat fuse3
          # the virtual machine of the tests on the kernel's own FAT and exFAT drivers
          # (tests/kernel-drives; its kernel is downloaded by prepare-guest.sh), and what records
          # and replays a job's writes there on ext4
          qemu-system-x86 busybox-static dmsetup e2fsprogs
          "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
