#!/usr/bin/env bash
# The whole test suite against sdl12-compat, the SDL 1.2 interface over SDL2 that newer
# distributions ship instead of classic SDL 1.2 (scripts/sdl12-compat-build.sh unpacks a
# copy of it into the build folder and builds against it).
# Usage: scripts/stages/30-sdl12-compat.sh [BUILD-FOLDER]   (default build/sdl12-compat)
set -euo pipefail
build=${1:-build/sdl12-compat}
compat_dir=$(scripts/sdl12-compat-build.sh "$build")
compat_lib=$compat_dir/libSDL-1.2.so.0

# The programs record the copy's folder as their run path; LD_LIBRARY_PATH says it again
# for anything they start. Then make sure no program would load classic SDL 1.2.
export LD_LIBRARY_PATH="$compat_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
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
