#!/usr/bin/env bash
# Configures and builds the project against sdl12-compat, the SDL 1.2 interface over SDL2
# that newer distributions ship instead of classic SDL 1.2. Its -dev package conflicts
# with libsdl1.2-dev, so it is not installed: Debian's two packages are unpacked into the
# build folder once and the build is pointed at that copy. SDL2 itself is libsdl2-2.0-0
# (scripts/install-deps.sh). Prints the folder of the copy's libSDL-1.2.so.0 last, for
# LD_LIBRARY_PATH.
# Usage: scripts/sdl12-compat-build.sh BUILD-FOLDER [TARGET...]   (no target: everything)
set -euo pipefail
build=$1
shift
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

[ -e "$root/usr/include/SDL/SDL.h" ] || unpack_compat
compat_lib=$(find "$root" -path '*/sdl12-compat/libSDL-1.2.so.0' | head -n 1)
[ -n "$compat_lib" ] || { echo "sdl12-compat's libSDL-1.2.so.0 not found under $root" >&2; exit 1; }

# FindSDL takes these cache entries as given instead of searching the system.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DSDL_INCLUDE_DIR="$root/usr/include/SDL" -DSDL_LIBRARY_TEMP="$compat_lib" \
  -DSDL_LIBRARY="$compat_lib" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}" >&2
dirname "$compat_lib"
