#!/usr/bin/env bash
# Installs what building, running and testing Lentevisor needs on Debian 12.
# Skips apt-get entirely when every package is already there.
set -euo pipefail
pkgs=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev qt6-translations-l10n libwayland-dev libpipewire-0.3-dev libwayland-bin wayland-protocols libx11-dev libxfixes-dev libxcb1-dev libxcb-keysyms1-dev libxcb-randr0-dev libxcb-shm0-dev libjpeg62-turbo-dev libpng-dev libwebp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox xdotool x11-utils x11-apps xclip x11-xserver-utils
  imagemagick giflib-tools libgif-dev libjpeg-turbo-progs
  # libwebp's own tools read our WebP recordings back (webpinfo, webpmux, img2webp);
  # gifsicle makes the GIF fixtures of the benchmarks' PSNR tool.
  webp gifsicle
  # Peak memory of a command, where address space cannot bound it (AddressSanitizer).
  time
  fontconfig fonts-dejavu-core
  # A headless Wayland desktop (sway, with XWayland) for the tests of what the
  # program does there, and grim, the witness its pictures there are compared with.
  sway xwayland grim
  # Keys pressed on that desktop (a virtual keyboard of the tests' own, with
  # xkbcommon's keymaps) over a native Wayland window (Qt's Wayland plugin);
  # GNOME's schema of the custom keybindings the program writes.
  libxkbcommon-dev qt6-wayland gnome-settings-daemon-common
  # A headless GNOME Shell, whose screen is read through its desktop portal
  # (xdg-desktop-portal 1.16 offers Screenshot only with the GTK backend's
  # Access beside GNOME's), and what the tests drive it with (D-Bus from Python).
  gnome-shell mutter xdg-desktop-portal xdg-desktop-portal-gnome xdg-desktop-portal-gtk gsettings-desktop-schemas
  dbus-daemon dbus-bin libglib2.0-bin python3-gi gir1.2-glib-2.0
  desktop-file-utils appstream librsvg2-bin man-db groff-base
  # The Debian package: dpkg-buildflags and dpkg-shlibdeps, `file` for CPack's
  # DEB generator, and Debian's own checker.
  dpkg-dev file lintian
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
