#!/usr/bin/env bash
# Pictures with no display at all. The reference texts and pictures are made first on a
# virtual display (Xvfb, stopped again); everything after that runs with DISPLAY unset
# and no X server of this stage running:
# - tavro-view --help and --version print exactly their text on the display (no terminal
#   control code, nothing on stderr, status 0), also when the user names the x11 driver,
#   which cannot start;
# - against sdl12-compat, tavro-view -o (with --info's line of text, and with and without
#   a colour bar) and the example 'picture' draw off screen (SDL2's offscreen driver) the
#   same pictures as on the virtual display, and the same as classic SDL 1.2 draws there
#   up to the renderer's edge noise;
# - against classic SDL 1.2, which cannot draw off screen, both say in one line how to
#   get a display and end with status 1, leaving no file.
# - with DISPLAY naming a display where no X server runs (:128, or the next free one),
#   tavro-view -o of either SDL writes nothing on stdout and one line on stderr that names
#   the display, and ends with status 1 (SDL 1.2 would fall back to a driver that draws
#   text on the terminal);
# - the README's line for pictures on a virtual display (xvfb-run -a tavro-view ...), as
#   written, 50 times in a row with classic SDL 1.2 and 10 times with sdl12-compat, each
#   with status 0 and a picture: xvfb-run's server resets when its last client leaves,
#   and refuses a connection while it resets.
# Builds only the two programs, in the folders of the unit and sdl12-compat stages.
# Usage: scripts/stages/35-headless.sh
set -euo pipefail
classic=build/unit
compat=build/sdl12-compat
out=build/headless
pictures="view view-wireframe view-info view-colour-bar picture"

# Pixels in which the off-screen picture may differ from the same SDL's picture on the
# virtual display (none: Mesa's llvmpipe draws both from the same calls), and from
# classic SDL 1.2's picture there: its window has another depth buffer, and a few pixels
# where two faces meet at an edge may go to the other face (0.05 % of 800 x 600).
same_sdl_tolerance=0
classic_tolerance=240

no_display_line="No display to open a window on (DISPLAY is not set): run the program on a virtual display, such as xvfb-run -a PROGRAM, or with sdl12-compat, which draws without one"

# draw BUILD NAME FILE: draws the picture NAME with the programs of BUILD into FILE.
draw() {
    local build=$1 name=$2 file=$3
    case $name in
        view) "$build/tavro-view/tavro-view" -o "$file" examples/data/torus.obj ;;
        view-wireframe) "$build/tavro-view/tavro-view" --wireframe --size 640x480 -o "$file" examples/data/house.off ;;
        # Text, rasterised by FreeType on the CPU: the same off screen as on the display.
        view-info) "$build/tavro-view/tavro-view" --info --background white --size 640x480 -o "$file" examples/data/wave.ply ;;
        view-colour-bar) "$build/tavro-view/tavro-view" --colour-by y --map viridis -o "$file" examples/data/wave.ply ;;
        picture) "$build/examples/picture" "$file" ;;
    esac
}

# texts BUILD SDL-NAME SUFFIX: --help and --version of BUILD into SDL-NAME-help-SUFFIX.txt...
texts() {
    local build=$1 sdl=$2 suffix=$3
    "$build/tavro-view/tavro-view" --help >"$out/$sdl-help-$suffix.txt"
    "$build/tavro-view/tavro-view" --version >"$out/$sdl-version-$suffix.txt"
}

if [ "${1:-}" = --references ]; then
    texts "$classic" classic display
    texts "$compat" compat display
    for p in $pictures; do
        draw "$classic" "$p" "$out/classic-$p-on-display.png"
        # x11 named: tavro-view -o would otherwise draw off screen here too.
        SDL_VIDEODRIVER=x11 draw "$compat" "$p" "$out/compat-$p-on-display.png"
    done
    exit 0
fi

rm -rf "$out"
mkdir -p "$out"
cmake -S . -B "$classic" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_BUILD_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$classic" -j"$(nproc)" --target tavro-view picture >/dev/null
# The programs find the copy of sdl12-compat through their run path.
scripts/sdl12-compat-build.sh "$compat" tavro-view picture >/dev/null 2>&1
scripts/with-xvfb.sh "$0" --references

unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# same_texts BUILD SDL-NAME: --help and --version with no display, with SDL's own choice
# and with the x11 driver named, are byte for byte their texts on the display.
same_texts() {
    local build=$1 sdl=$2 status
    for driver in "" x11; do
        status=0
        SDL_VIDEODRIVER=$driver texts "$build" "$sdl" "no-display${driver:+-$driver}" 2>"$out/$sdl.err" || status=$?
        [ "$status" -eq 0 ] || fail "$sdl: --help or --version ended with status $status"
        [ ! -s "$out/$sdl.err" ] || fail "$sdl: wrote on stderr: $(head -c 200 "$out/$sdl.err")"
        for text in help version; do
            cmp "$out/$sdl-$text-no-display${driver:+-$driver}.txt" "$out/$sdl-$text-display.txt" ||
                fail "$sdl --$text ${driver:+(driver $driver) }differs from its text on a display"
        done
    done
    ! grep -q $'\x1b' "$out/$sdl"-*.txt || fail "$sdl: a control code was written"
    echo "$sdl: --help ($(wc -c <"$out/$sdl-help-display.txt") bytes) and --version, the same with and without a display"
}

# agree NAME FILE REFERENCE TOLERANCE: at most TOLERANCE pixels differ; prints how many.
agree() {
    local name=$1 file=$2 reference=$3 tolerance=$4 differ
    differ=$(compare -metric AE "$file" "$reference" null: 2>&1) || true
    [[ "$differ" =~ ^[0-9]+$ ]] || fail "$name: cannot compare $file with $reference: $differ"
    [ "$differ" -le "$tolerance" ] || fail "$name: $differ pixels differ from $reference (at most $tolerance)"
    echo -n " $differ"
}

# off_screen NAME: sdl12-compat draws the picture NAME with no display.
off_screen() {
    local name=$1 file=$out/compat-$1-no-display.png
    draw "$compat" "$name" "$file" || fail "$name: status $? with no display"
    echo -n "compat $name: drawn with no display; pixels that differ from the display's:"
    agree "$name" "$file" "$out/compat-$name-on-display.png" "$same_sdl_tolerance"
    echo -n " (sdl12-compat),"
    agree "$name" "$file" "$out/classic-$name-on-display.png" "$classic_tolerance"
    echo " (classic SDL 1.2)"
}

# says_how NAME: classic SDL 1.2 ends with status 1 and the one line, and leaves no file.
says_how() {
    local name=$1 status=0 file=$out/classic-$1-no-display.png
    draw "$classic" "$name" "$file" >"$out/classic-$name.out" 2>"$out/classic-$name.err" || status=$?
    [ "$status" -eq 1 ] || fail "classic $name: status $status, not 1"
    local line=$no_display_line
    [[ $name == view* ]] && line="tavro-view: $line"  # tavro-view puts its name before every line
    [ "$(cat "$out/classic-$name.err")" = "$line" ] || fail "classic $name: stderr is: $(cat "$out/classic-$name.err")"
    [ ! -s "$out/classic-$name.out" ] || fail "classic $name: wrote on stdout"
    [ -z "$(find "$out" -name "classic-$name-no-display.png*")" ] || fail "classic $name: left a file"
    echo "classic $name: status 1 and the line saying how to get a display"
}

same_texts "$classic" classic
same_texts "$compat" compat
for p in $pictures; do
    says_how "$p"
    off_screen "$p"
done

# The first display from :128 on that no X server of this machine holds.
absent_display() {
    local n=128
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    echo ":$n"
}

# display_not_there BUILD SDL-NAME: tavro-view -o of BUILD with DISPLAY naming a display
# where no server runs: status 1, stdout empty, one line on stderr naming the display.
display_not_there() {
    local build=$1 sdl=$2 display status=0 err=$out/$2-absent.err
    display=$(absent_display)
    DISPLAY=$display "$build/tavro-view/tavro-view" -o "$out/$sdl-absent.png" examples/data/torus.obj \
        >"$out/$sdl-absent.out" 2>"$err" || status=$?
    [ "$status" -eq 1 ] || fail "$sdl, DISPLAY=$display: status $status, not 1"
    [ ! -s "$out/$sdl-absent.out" ] || fail "$sdl, DISPLAY=$display: wrote $(wc -c <"$out/$sdl-absent.out") bytes on stdout"
    [ "$(wc -l <"$err")" -eq 1 ] && grep -qF "display $display " "$err" ||
        fail "$sdl, DISPLAY=$display: stderr is not one line naming the display: $(cat "$err")"
    echo "$sdl, DISPLAY=$display: status 1, nothing on stdout, and: $(cat "$err")"
}

display_not_there "$classic" classic
display_not_there "$compat" compat

# The README's line for pictures on a virtual display, as a user copies it (its comment
# dropped).
readme_xvfb_line() {
    awk '/^    xvfb-run -a tavro-view / { sub(/^ +/, ""); sub(/ +#.*/, ""); print }' README.md
}

# readme_line_runs BUILD SDL-NAME TIMES: the README's xvfb-run line, exactly as written, TIMES
# times in a row with the tavro-view of BUILD, in a folder where the README's paths lead
# to this copy's files; each run must end with status 0 and leave the picture.
readme_line_runs() {
    local build=$1 sdl=$2 times=$3 line dir=$out/readme-$2 i
    line=$(readme_xvfb_line)
    [ "$(wc -l <<<"$line")" -eq 1 ] && [ -n "$line" ] || fail "README.md has not one 'xvfb-run -a tavro-view' line"
    mkdir -p "$dir"
    ln -sfn "$PWD/examples" "$dir/examples"
    local viewer_dir=$PWD/$build/tavro-view
    for i in $(seq "$times"); do
        rm -f "$dir"/*.png
        (cd "$dir" && export PATH="$viewer_dir:$PATH" && eval "$line") >"$dir/printed.txt" 2>&1 ||
            fail "$sdl: run $i of '$line' failed: $(cat "$dir/printed.txt")"
        [ -s "$dir"/*.png ] || fail "$sdl: run $i of '$line' left no picture"
    done
    echo "$sdl: '$line' ran $times times in a row, each with status 0 and its picture"
}

readme_line_runs "$classic" classic 50
readme_line_runs "$compat" compat 10
