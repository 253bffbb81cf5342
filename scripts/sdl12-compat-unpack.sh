#!/usr/bin/env bash
# Unpacks sdl12-compat, the SDL 1.2 interface over SDL2 that newer distributions ship
# instead of classic SDL 1.2, into FOLDER/root (once). Its -dev package conflicts with
# libsdl1.2-dev, so it is not installed: Debian's two packages are downloaded and
# unpacked. SDL2 itself is libsdl2-2.0-0 (scripts/install-deps.sh). Prints the folder of
# the copy's libSDL-1.2.so.0: with it in LD_LIBRARY_PATH, a program built against classic
# SDL 1.2 runs on sdl12-compat.
# Usage: scripts/sdl12-compat-unpack.sh FOLDER
set -euo pipefail
build=$1
root=$PWD/$build/root

unpack_compat() {
    mkdir -p "$build/debs"
    local packages=(libsdl1.2-compat libsdl1.2-compat-dev)
    if ! (cd "$build/debs" && apt-get download -qq "${packages[@]}" 2>/dev/null); then
        apt-get update -qq  # no package lists yet
        (cd "$build/debs" && apt-get download -qq "${packages[@]}")
    fi
    for deb in "$build"/debs/*.deb; do dpkg -x "$deb" "$root"; done
}

[ -e "$root/usr/include/SDL/SDL.h" ] || unpack_compat >&2
compat_lib=$(find "$root" -path '*/sdl12-compat/libSDL-1.2.so.0' | head -n 1)
[ -n "$compat_lib" ] || { echo "sdl12-compat's libSDL-1.2.so.0 not found under $root" >&2; exit 1; }
dirname "$compat_lib"
