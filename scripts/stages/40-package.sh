#!/usr/bin/env bash
# The installed library as a user gets it. For a static and for a shared build: install
# into a prefix of its own with the README's install commands on a machine without
# GoogleTest (CMake may not find it), then build tests/consumer through
# find_package(tavro X.Y REQUIRED COMPONENTS meshfile colormap) (a component the install
# has not must be refused) and the same program with a plain compiler command through
# pkg-config (the static install both with and without --static), run each on a virtual
# display (it opens a window, saves a picture, draws a frame and must exit with status
# 0); the same for a program that reads a PLY file through the mesh-file component and
# colours it by its quality through the colour maps (its picture must show the map's
# colours), built through pkg-config also with "tavro-meshfile tavro" alone, as the
# README gives it; a program that links the mesh-file component alone (CMake's
# tavro::meshfile, pkg-config's tavro-meshfile) and prints a file's counts; build every
# example against the installed copy, and run the installed
# tavro-view: --version, and a mesh file on the display (a picture with more than the
# background, closed as a window manager closes it, status 0). The version that the
# header gives must be the one that the CMake package, tavro.pc and tavro-view give, and
# find_package must refuse another series. And a program that waits for timer ticks and
# for events from another thread is built with a plain compiler command in every link
# order (tavro before SDL and after it) and must get them all; the results are printed
# as a table.
# The consumer's picture must show its line of text (white on black, at the top-left),
# drawn with the font built into the installed library.
# Nothing is linked or run with LD_LIBRARY_PATH or -rpath-link, as on a user's machine:
# the linker finds what the installed libraries need by itself, the installed shared
# libraries find one another through their run path ($ORIGIN), and a program finds them
# through its own: CMake gives the programs it builds the prefix's library folder, and a
# plain compiler command against the shared install adds -Wl,-rpath as the README says.
# Usage: scripts/stages/40-package.sh [BUILD-FOLDER]   (default build/package)
set -euo pipefail
build=$(realpath -m "${1:-build/package}")
unset LD_LIBRARY_PATH

# The version as the header writes it: major, minor, patch.
header_version() {
    local part
    for part in MAJOR MINOR PATCH; do
        sed -n "s/^#define TAVRO_VERSION_$part \([0-9][0-9]*\)$/\1/p" gl_v3/OpenGL_lib.h
    done | paste -sd.
}
version=$(header_version)
IFS=. read -r major minor patch <<<"$version"
echo "the header says tavro $version"

run_on_display() {
    echo "--- running $1"
    scripts/with-xvfb.sh "$@"
}

# The install commands of the README's "Installing and linking", one a line, as a user
# copies them (their comments dropped).
readme_install_commands() {
    awk '/^## / { here = ($0 == "## Installing and linking") }
         here && /^    cmake / { sub(/^ +/, ""); sub(/ +#.*/, ""); print }' README.md
}

# install_library KIND SHARED-LIBS: the README's install commands, on a machine without
# GoogleTest (CMake may not find it), with -DBUILD_SHARED_LIBS=SHARED-LIBS as the README
# offers: the library and its programs are built in $build/KIND/library and installed
# to $build/KIND/prefix.
install_library() {
    local dir=$build/$1 command
    local configure_args="-DBUILD_SHARED_LIBS=$2 -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON --no-warn-unused-cli"
    configure_args+=" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON"
    rm -rf "$dir/prefix"
    while IFS= read -r command; do
        command=${command//build\/release/$dir/library}
        command=${command//\/usr\/local/$dir/prefix}
        [[ $command == "cmake -S "* ]] && command+=" $configure_args"
        echo "--- $command"
        eval "$command" >/dev/null
    done < <(readme_install_commands)
    [ -f "$dir/prefix/include/tavro/OpenGL_lib.h" ] ||
        { echo "the README's install commands installed no header to $dir/prefix" >&2; exit 1; }
}

# configure_against_install SOURCE-DIR KIND NAME [CMAKE-ARGS...]: a CMake project
# configured against the installed copy, in $build/KIND/NAME.
configure_against_install() {
    local source=$1 prefix=$build/$2/prefix dir=$build/$2/$3
    shift 3
    rm -rf "$dir"
    cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
}

build_against_install() {
    configure_against_install "$@"
    cmake --build "$build/$2/$3" -j"$(nproc)"
}

# find_package(tavro X.Y) takes the installed series and refuses the others, older ones
# included (their interface differs).
check_find_package_versions() {
    local kind=$1 refused others=("$major.$((minor + 1))" "$((major + 1)).0")
    [ "$minor" -gt 0 ] && others+=("$major.$((minor - 1))")
    build_against_install tests/consumer "$kind" consumer-cmake -DTAVRO_WANTED_VERSION="$major.$minor"
    for refused in "${others[@]}"; do
        if configure_against_install tests/consumer "$kind" refused -DTAVRO_WANTED_VERSION="$refused" 2>/dev/null; then
            echo "find_package(tavro $refused) accepted the installed $version" >&2
            exit 1
        fi
    done
}

# build_with_pkg_config KIND NAME SOURCE PACKAGES [--static]: a consumer with nothing but
# pkg-config's flags for PACKAGES (one word, such as "tavro-meshfile tavro"), as a user
# types it, and against the shared install the run path to its library folder that the
# README gives; tavro's packages must give the header's version. With LINK_FIRST set (such as
# "-lSDL -ltavro"), those words lead the link line in that order, and the rest of
# pkg-config's flags follow them.
build_with_pkg_config() {
    local kind=$1 name=$2 source=$3 packages=$4
    shift 4
    local pcdir flags modversion package word
    pcdir=$(dirname "$(find "$build/$kind/prefix" -name tavro.pc)")
    for package in $packages; do
        [[ $package == tavro* ]] || continue
        modversion=$(PKG_CONFIG_PATH=$pcdir pkg-config --modversion "$package")
        [ "$modversion" = "$version" ] || { echo "$package.pc says $modversion, the header $version" >&2; exit 1; }
    done
    # shellcheck disable=SC2086 # the packages are words
    flags=$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs "$@" $packages)
    echo "pkg-config --cflags --libs $* $packages gives: $flags"
    [ "$kind" = shared ] && flags+=" -Wl,-rpath,$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=libdir tavro)"
    if [ -n "${LINK_FIRST:-}" ]; then
        for word in $LINK_FIRST; do flags=" $flags "; flags=${flags// $word / }; done
        flags=$(tr -s ' ' <<<"$LINK_FIRST $flags")
        echo "linked as: $flags"
    fi
    # shellcheck disable=SC2086 # the flags are words
    c++ -std=c++17 -Wall -Wextra -Werror -DPACKAGE_VERSION_MAJOR="$major" -DPACKAGE_VERSION_MINOR="$minor" \
      -DPACKAGE_VERSION_PATCH="$patch" -o "$build/$kind/$name" "$source" $flags
}

# find_package(tavro X.Y REQUIRED COMPONENTS ...) refuses a component that the install
# has not, in CMake's words, naming it (the consumer asks for meshfile and colormap).
check_unknown_component() {
    local kind=$1 printed
    if printed=$(configure_against_install tests/consumer "$kind" refused -DTAVRO_WANTED_COMPONENTS="meshfile;nosuch" 2>&1); then
        echo "find_package(tavro COMPONENTS meshfile nosuch) accepted the installed $version" >&2
        exit 1
    fi
    printed=$(tr -s ' \n' ' ' <<<"$printed")
    [[ $printed == *"set tavro_FOUND to FALSE"*"tavro has no component nosuch"* ]] ||
        { echo "find_package(tavro COMPONENTS meshfile nosuch) failed otherwise: $printed" >&2; exit 1; }
    echo "find_package(tavro COMPONENTS meshfile nosuch) refused: tavro has no component nosuch"
}

# The shared build must really be linked dynamically, the static one not at all.
check_linkage() {
    local kind=$1 program=$2
    local linked=static
    [[ "$(ldd "$program")" == *libtavro* ]] && linked=shared
    [ "$linked" = "$kind" ] || { echo "$program: libtavro linked $linked, expected $kind" >&2; exit 1; }
}

# run_consumer PROGRAM [ARGS...]: runs it on a display; it must leave its picture,
# PROGRAM.png.
run_consumer() {
    local picture=$1.png
    rm -f "$picture"
    run_on_display "$1" "$picture" "${@:2}"
    [ -s "$picture" ] || { echo "$1 saved no picture" >&2; exit 1; }
}

# check_text PROGRAM: its picture shows white text in its top-left corner (80 x 24
# pixels), where the triangle does not reach.
check_text() {
    local picture=$1.png white
    white=$(convert "$picture" -crop 80x24+0+0 -depth 8 txt:- |
        awk -F'[(),: ]+' 'NR > 1 && $3 > 230 && $4 > 230 && $5 > 230 { n++ } END { print n + 0 }')
    [ "$white" -ge 20 ] || { echo "$1: $white white pixels of text in its top-left corner" >&2; exit 1; }
    echo "$1: its line of text shows ($white white pixels)"
}

# check_read_ply PROGRAM: it shows examples/data/wave.ply coloured by its quality through
# viridis: its picture has pixels near the map's dark purple low end and near its yellow
# high end (lit or not, within 40 of each channel).
check_read_ply() {
    local picture=$1.png near_low near_high
    run_consumer "$1" examples/data/wave.ply
    read -r near_low near_high < <(convert "$picture" -depth 8 txt:- | awk -F'[(),: ]+' '
        function near(r, g, b) { return ($3 - r) ^ 2 < 1600 && ($4 - g) ^ 2 < 1600 && ($5 - b) ^ 2 < 1600 }
        NR > 1 { if (near(68, 1, 84)) low++; if (near(253, 231, 37)) high++ }
        END { printf "%d %d\n", low, high }')
    [ "$near_low" -ge 50 ] && [ "$near_high" -ge 50 ] ||
        { echo "$1: $near_low pixels near viridis's low end, $near_high near its high end" >&2; exit 1; }
    echo "$1: $near_low pixels near viridis's low end, $near_high near its high end"
}


# check_mesh_counts KIND PROGRAM: the program that links the mesh-file component alone
# (libtavro-meshfile, which links libtavro-colormap itself; no libtavro) reads
# examples/data/wave.ply, which has no colours, with no display.
check_mesh_counts() {
    local kind=$1 program=$2 printed
    if [ "$kind" = shared ]; then
        local needed
        needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(libtavro[^]]*\)\].*/\1/p' | paste -sd' ')
        [[ " $needed " == *" libtavro-meshfile.so."* && " $needed " != *" libtavro.so."* ]] ||
            { echo "$program: needs '$needed' of tavro's libraries: libtavro-meshfile, without libtavro" >&2; exit 1; }
    fi
    echo "--- running $program examples/data/wave.ply"
    printed=$(env -u DISPLAY "$program" examples/data/wave.ply) || { echo "$program failed" >&2; exit 1; }
    [[ $printed =~ ^[1-9][0-9]*\ vertices,\ [1-9][0-9]*\ triangles,\ coloured\ by\ height$ ]] ||
        { echo "$program printed '$printed'" >&2; exit 1; }
    echo "$program: $printed"
}

# The installed tavro-view of KIND, from its own copy: no LD_LIBRARY_PATH, whatever the
# library's kind.
check_viewer() {
    local kind=$1 viewer=$build/$1/prefix/bin/tavro-view
    local printed
    # On the display: the canvas starts SDL's video before main, and with no display at
    # all SDL 1.2 would write its text driver's output around the version.
    printed=$(scripts/with-xvfb.sh "$viewer" --version)
    [ "$printed" = "tavro-view $version" ] ||
        { echo "$viewer --version: '$printed', expected 'tavro-view $version'" >&2; exit 1; }
    echo "--- running $viewer examples/data/torus.obj"
    local shots=$build/$kind/viewer-shots
    scripts/with-xvfb.sh scripts/tour.sh --start-only "$build/xclose" "$shots" "$viewer" examples/data/torus.obj
    local colours
    colours=$(convert "$shots"/*.png -format '%k' info:)
    [ "$colours" -gt 2 ] || { echo "$viewer showed $colours colours only" >&2; exit 1; }
}

# The link orders of a plain compiler command that check_wake tries: tavro named before
# SDL and after it, each also with -Wl,--no-as-needed.
link_orders=("-ltavro -lSDL" "-lSDL -ltavro" "-Wl,--no-as-needed -ltavro -lSDL" "-Wl,--no-as-needed -lSDL -ltavro")
wake_results=()

# check_wake KIND: tests/consumer/wake.cpp, built against the KIND install in each link
# order: its timer's ticks and a record that another thread sends with post_event() must
# wake it in every order. SDL_PushEvent from another thread must wake
# it where the header says so (the static library; the shared one with tavro named
# before SDL); with the shared library and SDL named first, whether it did is recorded.
check_wake() {
    local kind=$1 order name push printed
    for order in "${link_orders[@]}"; do
        name=wake${order//[^a-zA-Z-]/}
        LINK_FIRST=$order build_with_pkg_config "$kind" "$name" tests/consumer/wake.cpp "tavro sdl"
        check_linkage "$kind" "$build/$kind/$name"
        push=--push-must-wake
        [[ $kind == shared && $order == *"-lSDL -ltavro" ]] && push=--push-may-sleep
        if ! printed=$(run_on_display "$build/$kind/$name" "$push"); then
            echo "$printed" >&2
            echo "$name ($kind, $order) failed" >&2
            exit 1
        fi
        echo "$printed"
        wake_results+=("$(printf '%-34s %-7s %s' "$order" "$kind" "${printed##*$'\n'}")")
    done
}

# The window manager's close request, for the viewer's window.
mkdir -p "$build"
c++ -std=c++17 -O2 -o "$build/xclose" tests/tools/xclose.cpp -lX11

for kind in static shared; do
    echo "=== $kind library"
    shared=OFF
    [ "$kind" = shared ] && shared=ON
    install_library "$kind" "$shared"
    check_find_package_versions "$kind"
    check_unknown_component "$kind"
    programs=("$build/$kind/consumer-cmake/consumer")
    readers=("$build/$kind/consumer-cmake/read_ply")
    build_with_pkg_config "$kind" consumer-pkg-config tests/consumer/main.cpp tavro
    programs+=("$build/$kind/consumer-pkg-config")
    build_with_pkg_config "$kind" read-ply-pkg-config tests/consumer/read_ply.cpp "tavro-meshfile tavro-colormap tavro"
    readers+=("$build/$kind/read-ply-pkg-config")
    # The README's command for a program that reads mesh files: tavro-meshfile.pc brings
    # the colour maps that the mesh-file component links.
    build_with_pkg_config "$kind" read-ply-meshfile-pkg-config tests/consumer/read_ply.cpp "tavro-meshfile tavro"
    readers+=("$build/$kind/read-ply-meshfile-pkg-config")
    if [ "$kind" = static ]; then
        build_with_pkg_config "$kind" consumer-pkg-config-static tests/consumer/main.cpp tavro --static
        programs+=("$build/$kind/consumer-pkg-config-static")
        build_with_pkg_config "$kind" read-ply-pkg-config-static tests/consumer/read_ply.cpp "tavro-meshfile tavro" --static
        readers+=("$build/$kind/read-ply-pkg-config-static")
    fi
    build_with_pkg_config "$kind" mesh-counts-pkg-config tests/consumer/mesh_counts.cpp tavro-meshfile
    build_against_install examples "$kind" examples
    for program in "${programs[@]}"; do
        check_linkage "$kind" "$program"
        run_consumer "$program"
        check_text "$program"
    done
    for program in "${readers[@]}"; do
        check_read_ply "$program"
    done
    for program in "$build/$kind/consumer-cmake/mesh_counts" "$build/$kind/mesh-counts-pkg-config"; do
        check_mesh_counts "$kind" "$program"
    done
    check_wake "$kind"
    check_viewer "$kind"
done
echo "link order                         library what the reader got"
printf '%s\n' "${wake_results[@]}"
echo "installed static and shared copies of tavro $version: find_package took its series and refused others;"
echo "consumers built through CMake and pkg-config (plain, and --static for the static copy) ran and saved pictures,"
echo "a PLY file read through tavro::meshfile and coloured through tavro::colormap among them,"
echo "and a program that links tavro::meshfile alone; none of them with LD_LIBRARY_PATH;"
echo "examples built, tavro-view ran; in every link order the timer's ticks and post_event() woke the reader"
