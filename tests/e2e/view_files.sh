#!/usr/bin/env bash
# End-to-end: tavro-view with two files in a real window, driven with the pointer and the
# keyboard. The files are unit squares without colours, side by side in their own
# coordinates (left.ply from x = 0 to 1, right.ply from x = 3 to 4, both from y = 0 to 1
# at z = 0), seen from the front: the window shows the left one in the palette's first
# colour (sky blue) and the right one in its second (orange), as the -o picture does,
# pixel for pixel (both with jagged edges).
#   - i over each square prints "file NAME" and then the point in that file's own
#     coordinates; over the background only "point none";
#   - F1 hides the first file and shows it again, F2 hides the second;
#   - one file alone with --axes: i over the file prints its point's line alone, and
#     over an arrow the line axes before it;
#   - with --watch, a rewrite of the second file (now red) shows in its place while the
#     first stays as it was.
# The window manager's close request then ends the program with status 0.
#
# Usage: scripts/with-xvfb.sh tests/e2e/view_files.sh TAVRO-VIEW XCLOSE-BINARY OUTPUT-FOLDER
# Needs a display of its own, as it moves the pointer and screenshots its window (no
# window manager: the window sits at the top left corner).
set -euo pipefail
viewer=$1 xclose=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
fail() { echo "FAIL: $*" && exit 1; }

# square X0 [R G B]: a unit square from (X0, 0) to (X0 + 1, 1), coloured when given.
square() {
    local colour=${2:+ $2 $3 $4}
    printf 'ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n'
    [ -z "$colour" ] || printf 'property uchar red\nproperty uchar green\nproperty uchar blue\n'
    printf 'element face 2\nproperty list uchar int vertex_indices\nend_header\n'
    printf '%s 0 0%s\n%s 0 0%s\n%s 1 0%s\n%s 1 0%s\n' "$1" "$colour" "$(($1 + 1))" "$colour" "$(($1 + 1))" "$colour" \
        "$1" "$colour"
    printf '3 0 1 2\n3 0 2 3\n'
}
left=$out/left.ply right=$out/right.ply
square 0 >"$left"
square 3 >"$right"

# count_colours SHOT: the pixels of sky blue, orange and red (each channel within 3).
count_colours() {
    convert "$1" -depth 8 txt:- | awk -F'[(),: ]+' '
        function near(r, g, b) { return ($3 - r) ^ 2 <= 9 && ($4 - g) ^ 2 <= 9 && ($5 - b) ^ 2 <= 9 }
        NR > 1 { if (near(86, 180, 233)) sky++; else if (near(230, 159, 0)) orange++; else if (near(255, 0, 0)) red++ }
        END { printf "%d %d %d\n", sky, orange, red }'
}

# shows SKY ORANGE RED WHAT: waits up to 10 s for a screenshot whose sky blue, orange and
# red pixels are each at least 3000 ("yes") or none ("no").
shows() {
    local want="$1 $2 $3" seen= sky orange red
    for _ in $(seq 1 100); do
        import -window "$window" "$out/shot.png"
        read -r sky orange red < <(count_colours "$out/shot.png")
        seen=
        for n in $sky $orange $red; do if [ "$n" -ge 3000 ]; then seen="$seen yes"; elif [ "$n" -eq 0 ]; then seen="$seen no"; else seen="$seen some"; fi; done
        if [ "${seen# }" = "$want" ]; then
            echo "$4: sky blue $sky, orange $orange, red $red pixels"
            return
        fi
        sleep 0.1
    done
    fail "$4: sky blue $sky, orange $orange, red $red pixels, not $want"
}

# shellcheck source=start_window.sh
source "$(dirname "$0")/start_window.sh"
output=$out/output.txt
# shellcheck disable=SC2016 # the inner shell expands its own arguments
start_window bash -c 'exec "$1" --size 400x300 --view front --no-lighting "$2" "$3" >"$4"' - \
    "$viewer" "$left" "$right" "$output"
shows yes yes no "both files"
"$viewer" --size 400x300 --view front --no-lighting --jagged-edges -o "$out/picture.png" "$left" "$right" ||
    fail "tavro-view -o ended with status $?"
import -window "$window" "$out/window.png"
differ=$(compare -metric AE "$out/window.png" "$out/picture.png" null: 2>&1) || true
[ "$differ" = 0 ] || fail "the picture of -o differs from the window in $differ pixels"
echo "-o wrote the window's picture"

# pick X Y: moves the pointer to (X, Y), presses i and prints the lines printed for it,
# up to the point's line, joined by " | " (waiting up to 20 s).
pick() {
    local before lines=
    before=$(wc -l <"$output")
    xdotool mousemove --window "$window" "$1" "$2" key i
    for _ in $(seq 1 200); do
        lines=$(tail -n +"$((before + 1))" "$output")
        grep -q '^point' <<<"$lines" && break
        sleep 0.1
    done
    grep -q '^point' <<<"$lines" || fail "no point line for the pointer at ($1, $2)"
    echo "${lines//$'\n'/ | }"
}

# check_pick LINES FILE X0: "file FILE | point X Y Z vertex N colour R G B" with the point
# on that file's square (x from X0 to X0 + 1, y from 0 to 1, z 0).
check_pick() {
    awk -v lines="$1" -v file="$2" -v x0="$3" 'BEGIN {
        if (split(lines, part, " [|] ") != 2 || part[1] != "file " file) { print "not named " file; exit 1 }
        n = split(part[2], f, " ")
        if (n != 10 || f[1] != "point" || f[5] != "vertex" || f[7] != "colour") { print "not a point line"; exit 1 }
        if (f[2] < x0 - 0.01 || f[2] > x0 + 1.01 || f[3] < -0.01 || f[3] > 1.01 || f[4] ^ 2 > 1e-4) {
            print "the point is not on " file "'"'"'s square"; exit 1 }
    }' || fail "$1"
    echo "$1"
}

# 4 units across fill 90 % of the 400 pixels: the squares' middles are 135 pixels either
# side of the window's middle.
check_pick "$(pick 65 150)" "$left" 0
check_pick "$(pick 335 150)" "$right" 3
corner=$(pick 5 5)
[ "$corner" = "point none" ] || fail "the background: $corner"
echo "background: $corner"

xdotool key F1
shows no yes no "F1 hides the first file"
xdotool key F1
shows yes yes no "F1 again shows it"
xdotool key F2
shows yes no no "F2 hides the second file"
close_window "$xclose"

# One file with --axes, a grey square: i over the file prints the point's line alone;
# over the y arrow (found as its green pixels) the line axes comes before
# it. The spots are a green pixel halfway down the list of them, and a grey one three
# quarters down, in the square's lower half, which no arrow crosses.
grey=$out/grey.ply
square 0 128 128 128 >"$grey"
start_window bash -c 'exec "$1" --size 400x300 --view front --no-lighting --axes "$2" >"$3"' - \
    "$viewer" "$grey" "$output"
: >"$output"
# spot R G B FRACTION: the pixel of that colour (each channel within 6) at FRACTION of the
# list of them, row by row.
spot() {
    convert "$out/axes.png" -depth 8 txt:- | awk -F'[(),: ]+' -v r="$1" -v g="$2" -v b="$3" -v at="$4" '
        NR > 1 && ($3 - r) ^ 2 <= 36 && ($4 - g) ^ 2 <= 36 && ($5 - b) ^ 2 <= 36 { x[n] = $1; y[n] = $2; n++ }
        END { if (n) print x[int(n * at)], y[int(n * at)]; else print -1, -1 }'
}
# The window is on the screen before its first frame: screenshots until the arrow shows
# (up to 10 s).
for _ in $(seq 1 100); do
    import -window "$window" "$out/axes.png"
    read -r gx gy < <(spot 38 217 38 0.5)
    [ "$gx" -ge 0 ] && break
    sleep 0.1
done
[ "$gx" -ge 0 ] || fail "--axes: no green arrow in the window"
arrow=$(pick "$gx" "$gy")
[[ "$arrow" == "axes | point "* ]] || fail "--axes: the green arrow at ($gx, $gy) gives: $arrow"
echo "the y arrow at ($gx, $gy): $arrow"
read -r sx sy < <(spot 128 128 128 0.75)
[ "$sx" -ge 0 ] || fail "--axes: no grey square in the window"
alone=$(pick "$sx" "$sy")
awk -v line="$alone" 'BEGIN { n = split(line, f, " "); exit !(n == 10 && f[1] == "point" && f[2] >= -0.01 && f[2] <= 1.01 && f[3] >= -0.01 && f[3] <= 0.51) }' ||
    fail "one file: the grey square at ($sx, $sy) gives: $alone"
echo "one file, the square at ($sx, $sy): $alone"
close_window "$xclose"

# --watch: the second file rewritten in red shows in its place; the first stays.
start_window bash -c 'exec "$1" --size 400x300 --view front --no-lighting --watch "$2" "$3"' - "$viewer" "$left" "$right"
shows yes yes no "watching both"
square 3 255 0 0 >"$right"
shows yes no yes "the second file rewritten in red"
close_window "$xclose"
