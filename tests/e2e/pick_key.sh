#!/usr/bin/env bash
# End-to-end: tavro-view's pick key with a real pointer and keyboard. The file is a flat
# 3 x 3 grid of vertices in the plane z = 50, x from 100 to 140 and y from 200 to 240 (in
# the file's own coordinates, far from the origin and 20 units apart, so that the
# viewer's fit to the window moves and scales it), each vertex of its own colour. It is
# seen face on, so that the fit puts its middle at the window's middle: from the front,
# and with --up z from the top (the scene turns the file, and the pick key must turn the
# point back). The pointer goes to the window's middle and to spots around it and i is
# pressed at each: every line must be a point of the grid's plane in the file's
# coordinates (z within 0.05 of 50, x and y within the grid), with the grid vertex nearest
# to it and that vertex's colour; the window's middle shows the grid's middle vertex, 4;
# a corner of the window shows the background ("point none"). The window manager's close
# request must then end the program with status 0.
#
# Usage: scripts/with-xvfb.sh tests/e2e/pick_key.sh TAVRO-VIEW XCLOSE-BINARY OUTPUT-FOLDER
# Needs a display of its own, as it moves the pointer (no window manager: the window sits
# at the top left corner and the pointer is moved in window coordinates).
set -euo pipefail
viewer=$1 xclose=$2 out=$3
mkdir -p "$out"
fail() { echo "FAIL: $*" && exit 1; }

# The grid: vertex 3 * row + column at (100 + 20 column, 200 + 20 row, 50), coloured
# (25 column + 5, 25 row + 5, 10 vertex) out of 255; two triangles per cell.
grid=$out/grid.off
{
    echo COFF
    echo "9 8 0"
    for row in 0 1 2; do
        for col in 0 1 2; do
            echo "$((100 + 20 * col)) $((200 + 20 * row)) 50 $((25 * col + 5)) $((25 * row + 5)) $((10 * (3 * row + col)))"
        done
    done
    for row in 0 1; do
        for col in 0 1; do
            a=$((3 * row + col))
            echo "3 $a $((a + 1)) $((a + 4))"
            echo "3 $a $((a + 4)) $((a + 3))"
        done
    done
} >"$grid"

output=$out/pick-output.txt
# shellcheck source=start_window.sh
source "$(dirname "$0")/start_window.sh"

# pick X Y: moves the pointer to (X, Y) in the window, presses i and prints the line that
# the program prints for it (waiting up to 20 s).
pick() {
    local before line=
    before=$(wc -l <"$output")
    xdotool mousemove --window "$window" "$1" "$2" key i
    for _ in $(seq 1 200); do
        line=$(sed -n "$((before + 1))p" "$output")
        [ -n "$line" ] && break
        sleep 0.1
    done
    [ -n "$line" ] || fail "no line printed for the pointer at ($1, $2)"
    echo "$line"
}

# check_point LINE: a point of the grid with the nearest vertex and its colour.
check_point() {
    awk -v line="$1" 'BEGIN {
        n = split(line, f, " ")
        if (n != 10 || f[1] != "point" || f[5] != "vertex" || f[7] != "colour") { print "not a point line"; exit 1 }
        x = f[2]; y = f[3]; z = f[4]; v = f[6]
        if (z < 49.95 || z > 50.05) { print "z is not 50"; exit 1 }
        if (x < 99.9 || x > 140.1 || y < 199.9 || y > 240.1) { print "outside the grid"; exit 1 }
        col = int((x - 100) / 20 + 0.5); row = int((y - 200) / 20 + 0.5)
        want = 3 * row + col
        if (v != want) { print "vertex " v " is not the nearest, " want; exit 1 }
        r = (25 * col + 5) / 255; g = (25 * row + 5) / 255; b = 10 * want / 255
        if ((f[8] - r) ^ 2 + (f[9] - g) ^ 2 + (f[10] - b) ^ 2 > 1e-10) { print "colour is not vertex " want "'"'"'s"; exit 1 }
    }' || fail "$1"
}

# check_picks VIEWER-OPTIONS...: the grid in a window with those options, picked at its
# middle, around it and in a corner, then closed.
check_picks() {
echo "--- $*"
# shellcheck disable=SC2016 # the inner shell expands its own arguments
start_window bash -c 'exec "$1" "${@:4}" "$2" >"$3"' - "$viewer" "$grid" "$output" "$@"
middle=$(pick 400 300)
check_point "$middle"
read -r _ x y _ _ vertex _ <<<"$middle"
[ "$vertex" = 4 ] || fail "the window's middle shows vertex $vertex, not the grid's middle vertex 4: $middle"
awk -v x="$x" -v y="$y" 'BEGIN { exit !((x - 120) ^ 2 + (y - 220) ^ 2 < 0.3 ^ 2) }' ||
    fail "the window's middle is not the grid's middle (120, 220): $middle"
echo "middle: $middle"

found=0 vertices=" "
# The grid fills 540 x 540 pixels; a vertex is the nearest one within 135 pixels of it.
for at in "200 300" "600 310" "400 100" "390 500" "220 120" "580 480" "230 470" "570 130"; do
    # shellcheck disable=SC2086
    line=$(pick $at)
    [ "$line" = "point none" ] && continue
    check_point "$line"
    found=$((found + 1))
    read -r _ _ _ _ _ vertex _ <<<"$line"
    [[ "$vertices" == *" $vertex "* ]] || vertices="$vertices$vertex "
    echo "($at): $line"
done
[ "$found" -ge 6 ] || fail "only $found of 8 spots around the middle showed the grid"
[ "$(wc -w <<<"$vertices")" -ge 4 ] || fail "the spots showed only the vertices$vertices"

corner=$(pick 5 5)
[ "$corner" = "point none" ] || fail "the window's corner shows something: $corner"
echo "corner: $corner"

close_window "$xclose"
}

check_picks --view front
check_picks --up z --view top
