#!/usr/bin/env bash
# The whole test suite against sdl12-compat, the SDL 1.2 interface over SDL2 that newer
# distributions ship instead of classic SDL 1.2. Its -dev package conflicts with
# libsdl1.2-dev, so it is not installed: Debian's two packages are unpacked into the
# build folder and the build is pointed at that copy. SDL2 itself is libsdl2-2.0-0
# (scripts/install-deps.sh).
# Usage: scripts/stages/30-sdl12-compat.sh [BUILD-FOLDER]   (default build/sdl12-compat)
set -euo pipefail
build=${1:-build/sdl12-compat}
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
cmake --build "$build" -j"$(nproc)"

# The programs record the copy's folder as their run path; LD_LIBRARY_PATH says it again
# for anything they start. Then make sure no program would load classic SDL 1.2.
export LD_LIBRARY_PATH="$(dirname "$compat_lib")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
checked=0
while IFS= read -r program; do
    loaded=$( (ldd "$program" 2>/dev/null || true) | awk '/libSDL-1.2.so.0/ {print $3}')
    [ -z "$loaded" ] && continue
    if [ "$(realpath "$loaded")" != "$(realpath "$compat_lib")" ]; then
        echo "$program loads $loaded, not sdl12-compat" >&2
        exit 1
    fi
    checked=$((checked + 1))
done < <(find "$build" -type f -executable -not -path "$build/root/*" -not -name '*.so*' -not -path '*/CMakeFiles/*')
[ "$checked" -gt 0 ] || { echo "no program linked against libSDL-1.2 was found" >&2; exit 1; }
echo "$checked programs load $compat_lib"

scripts/with-xvfb.sh ctest --test-dir "$build" --no-tests=error --timeout 120 --output-on-failure -j"$(nproc)"
