#!/usr/bin/env bash
# The installed library as a user gets it. For a static and for a shared build: install
# into a prefix of its own, then build tests/consumer through find_package(tavro) and the
# same program with a plain compiler command through pkg-config, run both on a virtual
# display (each opens a window, draws a frame and must exit with status 0), build every
# example against the installed copy, and run the installed tavro-view: --version, and a
# mesh file on the display (a picture with more than the background, closed as a window
# manager closes it, status 0).
# Usage: scripts/stages/40-package.sh [BUILD-FOLDER]   (default build/package)
set -euo pipefail
build=$(realpath -m "${1:-build/package}")

run_on_display() {
    echo "--- running $1"
    scripts/with-xvfb.sh "$@"
}

# install KIND SHARED-LIBS: builds the library with its programs (tavro-view) and installs
# it to $build/KIND/prefix.
install_library() {
    local dir=$build/$1
    cmake -S . -B "$dir/library" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS="$2" \
      -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_DEMO=OFF -DTAVRO_BUILD_EXAMPLES=ON \
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
    cmake --build "$dir/library" -j"$(nproc)"
    rm -rf "$dir/prefix"
    cmake --install "$dir/library" --prefix "$dir/prefix" >/dev/null
}

# A CMake project configured against the installed copy: SOURCE-DIR KIND NAME.
build_against_install() {
    local dir=$build/$2/$3
    cmake -S "$1" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$build/$2/prefix" \
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}

# The consumer with nothing but pkg-config's flags (--static for the static library,
# which does not record what it links itself).
build_with_pkg_config() {
    local kind=$1 static=()
    [ "$kind" = static ] && static=(--static)
    local pc
    pc=$(find "$build/$kind/prefix" -name tavro.pc)
    local flags
    flags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs "${static[@]}" tavro)
    echo "pkg-config ${static[*]} gives: $flags"
    c++ -std=c++17 -Wall -Wextra -Werror -o "$build/$kind/consumer-pkg-config" tests/consumer/main.cpp $flags
}

# The shared build must really be linked dynamically, the static one not at all.
check_linkage() {
    local kind=$1 program=$2
    local linked=static
    [[ "$(ldd "$program")" == *libtavro* ]] && linked=shared
    [ "$linked" = "$kind" ] || { echo "$program: libtavro linked $linked, expected $kind" >&2; exit 1; }
}

# The installed tavro-view of KIND, from its own copy: no LD_LIBRARY_PATH, whatever the
# library's kind.
check_viewer() {
    local kind=$1 viewer=$build/$1/prefix/bin/tavro-view
    local version expected
    # On the display: the canvas starts SDL's video before main, and with no display at
    # all SDL 1.2 would write its text driver's output around the version.
    version=$(scripts/with-xvfb.sh "$viewer" --version)
    expected="tavro-view $(sed -n 's/^project(tavro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
    [ "$version" = "$expected" ] || { echo "$viewer --version: '$version', expected '$expected'" >&2; exit 1; }
    echo "--- running $viewer examples/data/torus.obj"
    local shots=$build/$kind/viewer-shots
    scripts/with-xvfb.sh scripts/tour.sh --start-only "$build/xclose" "$shots" "$viewer" examples/data/torus.obj
    local colours
    colours=$(convert "$shots"/*.png -format '%k' info:)
    [ "$colours" -gt 2 ] || { echo "$viewer showed $colours colours only" >&2; exit 1; }
}

# The window manager's close request, for the viewer's window.
c++ -std=c++17 -O2 -o "$build/xclose" tests/tools/xclose.cpp -lX11

for kind in static shared; do
    echo "=== $kind library"
    shared=OFF
    [ "$kind" = shared ] && shared=ON
    install_library "$kind" "$shared"
    build_against_install tests/consumer "$kind" consumer-cmake
    build_with_pkg_config "$kind"
    build_against_install examples "$kind" examples
    libdir=$(dirname "$(find "$build/$kind/prefix" -name 'libtavro.*' | head -n 1)")
    for program in "$build/$kind/consumer-cmake/consumer" "$build/$kind/consumer-pkg-config"; do
        LD_LIBRARY_PATH="$libdir" check_linkage "$kind" "$program"
        LD_LIBRARY_PATH="$libdir" run_on_display "$program"
    done
    check_viewer "$kind"
done
echo "installed static and shared copies: consumers built through CMake and pkg-config ran, examples built, tavro-view ran"
