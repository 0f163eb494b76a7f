#!/usr/bin/env bash
# Installs everything the app, its tests and its benchmarks need on Debian 12.
# Safe to run again: apt-get only adds what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-multimedia-dev qt6-svg-dev qt6-5compat-dev qt6-qpa-plugins qt6-image-formats-plugins
  libqt6svg6 libqt6opengl6-dev
  qml6-module-qtqml qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtqml-workerscript qml6-module-qttest qml6-module-qt5compat-graphicaleffects
  qml6-module-qtmultimedia qml6-module-qt-labs-platform qml6-module-qtquick-shapes
  libvlc-dev libvlc5 libvlccore-dev vlc-plugin-base
  qcoro-qt6-dev qtkeychain-qt6-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  qml6-module-qtqml-models libgl1-mesa-dri libglx-mesa0 libegl-mesa0 mesa-utils-bin
  xvfb xauth dbus dbus-daemon dbus-x11 fonts-dejavu-core
  ffmpeg libbenchmark-dev libicu-dev
  libssl-dev gnome-keyring libsecret-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
