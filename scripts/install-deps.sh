#!/usr/bin/env bash
# Installs the Debian packages that building, the demo and the tests need.
# Does nothing when they are all present; otherwise needs root (apt-get).
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsdl1.2-dev libglu1-mesa-dev libpng-dev libgl1-mesa-dri libx11-dev
  libfreetype-dev fonts-dejavu-core
  libsdl2-2.0-0
  xvfb xauth xdotool imagemagick x11-utils
  openbox wmctrl
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev valgrind
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "error: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
