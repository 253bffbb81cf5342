#!/usr/bin/env bash
# Configures and builds the project against sdl12-compat (SDL 1.2 over SDL2), with the
# copy that scripts/sdl12-compat-unpack.sh unpacks into the build folder. Prints the
# folder of the copy's libSDL-1.2.so.0 last, for LD_LIBRARY_PATH.
# Usage: scripts/sdl12-compat-build.sh BUILD-FOLDER [TARGET...]   (no target: everything)
set -euo pipefail
build=$1
shift
compat_dir=$(scripts/sdl12-compat-unpack.sh "$build")
compat_lib=$compat_dir/libSDL-1.2.so.0
root=$PWD/$build/root

# FindSDL takes these cache entries as given instead of searching the system.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_BUILD_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DSDL_INCLUDE_DIR="$root/usr/include/SDL" -DSDL_LIBRARY_TEMP="$compat_lib" \
  -DSDL_LIBRARY="$compat_lib" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}" >&2
echo "$compat_dir"
