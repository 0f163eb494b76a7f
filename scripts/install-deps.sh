#!/usr/bin/env bash
# Installs what the app needs on Debian 12, including every QML module the
# screens (and the Qt Quick file dialog) import; with --tests also what its
# tests and benchmarks need.
# Safe to run again: apt-get only adds what is missing.
set -euo pipefail

# What the app needs to build and run.
packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-multimedia-dev qt6-svg-dev qt6-5compat-dev qt6-qpa-plugins qt6-image-formats-plugins
  libqt6svg6 libqt6opengl6-dev
  qml6-module-qtqml qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtqml-workerscript qml6-module-qt5compat-graphicaleffects
  qml6-module-qtmultimedia qml6-module-qt-labs-platform qml6-module-qtquick-shapes
  qml6-module-qt-labs-folderlistmodel
  libvlc-dev libvlc5 libvlccore-dev vlc-plugin-base
  # Keeps libVLC's plugin cache: without it every start of the engine opens
  # each of its hundreds of plugins to read what it offers.
  libvlc-bin
  qcoro-qt6-dev qtkeychain-qt6-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  qml6-module-qtqml-models libgl1-mesa-dri libglx-mesa0 libegl-mesa0 mesa-utils-bin
  xvfb xauth dbus dbus-daemon dbus-x11 gnome-keyring
  libicu-dev libxcb1-dev libssl-dev
  # Channel and server names carry symbols and emoji from every script.
  fonts-dejavu-core fonts-noto-core fonts-noto-color-emoji
  # Qt's own texts (file and colour dialogs, standard buttons) in the
  # interface's language.
  qt6-translations-l10n
)

# With --tests: also what the tests and benchmarks need.
if [ "${1:-}" = "--tests" ]; then
  packages+=(
    git qml6-module-qttest ffmpeg libbenchmark-dev libsecret-tools desktop-file-utils xdotool
    # The fuzz targets: clang with libFuzzer and the sanitizer runtimes.
    clang libclang-rt-14-dev
    # Casting tests: a DLNA renderer and an mDNS daemon, run only inside network
    # namespaces the tests make (never as services of this machine).
    gmediarender gstreamer1.0-plugins-bad iproute2 avahi-daemon avahi-utils
  )
fi

# Packages whose services must never start or be enabled here: a renderer or
# mDNS daemon in the machine's own namespace would announce itself on the
# real network.
quiet_services=(gmediarender avahi-daemon avahi-utils)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # Refuse every service start during the install (policy-rc.d exit 101);
  # the machine's own policy, if any, is put back afterwards.
  policy=/usr/sbin/policy-rc.d
  saved_policy=""
  if [ -e "$policy" ]; then
    saved_policy="$(mktemp)"
    $SUDO cp -p "$policy" "$saved_policy"
  fi
  restore_policy() {
    if [ -n "$saved_policy" ]; then $SUDO cp -p "$saved_policy" "$policy"; rm -f "$saved_policy"
    else $SUDO rm -f "$policy"; fi
  }
  trap restore_policy EXIT
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  # Undo the enablement the packages do on install (only for what we added).
  for p in "${missing[@]}"; do
    for q in "${quiet_services[@]}"; do
      [ "$p" = "$q" ] || continue
      case "$p" in
        avahi-daemon) units="avahi-daemon.service avahi-daemon.socket" ;;
        gmediarender) units="gmediarender.service" ;;
        *) units="" ;;
      esac
      for u in $units; do $SUDO systemctl disable "$u" >/dev/null 2>&1 || true; done
      if [ -e "/etc/init.d/$p" ]; then $SUDO update-rc.d "$p" disable >/dev/null 2>&1 || true; fi
    done
  done
  restore_policy
  trap - EXIT
fi
