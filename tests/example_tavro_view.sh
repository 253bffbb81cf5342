#!/usr/bin/env bash
# tavro-view as a person sees it, on the virtual display: a file's own colours reach the
# screen, for a PLY point cloud (ASCII, red points), a cloud of six points (green, large
# enough to see) and a PLY polygon (binary, big-endian, a blue quadrilateral); nothing of
# another colour is drawn, and the window manager's close request ends the program with
# status 0. The picture that -o writes is the one that the window shows, pixel for pixel
# (both with jagged edges).
# OBJ elements: a polyline is drawn as line segments, point elements as large
# points, and a file of a face and a line shows the face with one warning line.
# Coloured by a PLY file's `quality` through the map coolwarm, a point cloud shows the
# map's published colours at the values given, in their places from left to right, and
# none of the file's own colours; the colour bar right of it runs from coolwarm's first
# colour at the bottom to its last at the top.
# The other program that reads files, the example mesh_file, shows the shipped wave.ply
# in many colours (by height through turbo, lit) and closes with status 0; a file that it
# cannot read gets one line naming it and status 2.
# Usage: example_tavro_view.sh TAVRO_VIEW XCLOSE_PROGRAM PICTURE_FOLDER MESH_FILE_EXAMPLE
# Runs on a virtual display of its own: the windows of tests running beside it would
# cover its windows on a shared display (no window manager), and their pixels with them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${TAVRO_OWN_DISPLAY:-}" ]; then
    TAVRO_OWN_DISPLAY=1 exec "$here/scripts/with-xvfb.sh" bash "$0" "$@"
fi
program=$1 xclose=$2 pictures=$3 example=$4
mkdir -p "$pictures"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# A 20 x 20 grid of red points in the plane z = 0.
points=$pictures/points.ply
{
    printf 'ply\nformat ascii 1.0\nelement vertex 400\n'
    printf 'property float x\nproperty float y\nproperty float z\n'
    printf 'property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n'
    for y in $(seq 0 19); do
        for x in $(seq 0 19); do printf '%d %d 0 255 0 0\n' "$x" "$y"; done
    done
} >"$points"

# Six green points, the corners of an octahedron: a cloud of a few points, which
# tavro-view draws 8 pixels across.
few=$pictures/few.ply
{
    printf 'ply\nformat ascii 1.0\nelement vertex 6\n'
    printf 'property float x\nproperty float y\nproperty float z\n'
    printf 'property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n'
    for p in '1 0 0' '-1 0 0' '0 1 0' '0 -1 0' '0 0 1' '0 0 -1'; do printf '%s 0 255 0\n' "$p"; done
} >"$few"

# OBJ elements: a closed polyline (red, drawn as line segments), point elements on the
# corners of a cube (green), and a blue square with a red line beside it, of which only the
# face is shown.
lines=$pictures/lines.obj
printf 'v -1 -1 0 1 0 0\nv 1 -1 0 1 0 0\nv 1 1 0 1 0 0\nv -1 1 0 1 0 0\nl 1 2 3 4 1\n' >"$lines"
cube_points=$pictures/cube-points.obj
{
    for c in '0 0 0' '1 0 0' '0 1 0' '1 1 0' '0 0 1' '1 0 1' '0 1 1' '1 1 1'; do printf 'v %s 0 1 0\n' "$c"; done
    printf 'p 1 2 3 4\np 5 6 7 8\n'
} >"$cube_points"
mixed=$pictures/mixed.obj
printf 'v 0 0 0 0 0 1\nv 1 0 0 0 0 1\nv 1 1 0 0 0 1\nv 0 1 0 0 0 1\nv 2 2 2 1 0 0\nf 1 2 3 4\nl 1 5\n' >"$mixed"

# A unit square, big-endian floats and int vertex numbers, every corner blue.
quad=$pictures/quad.ply
{
    printf 'ply\nformat binary_big_endian 1.0\nelement vertex 4\n'
    printf 'property float x\nproperty float y\nproperty float z\n'
    printf 'property uchar red\nproperty uchar green\nproperty uchar blue\n'
    printf 'element face 1\nproperty list uchar int vertex_indices\nend_header\n'
    one='\x3f\x80\x00\x00' zero='\x00\x00\x00\x00' blue='\x00\x00\xff'
    printf "$zero$zero$zero$blue$one$zero$zero$blue$one$one$zero$blue$zero$one$zero$blue"
    printf '\x04\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x03'
} >"$quad"

# Pixels of the screenshot: "strong" (the wanted channel over 100, the other two under
# 60) and "other" (any other channel over 100).
count_pixels() {
    local shot=$1 channel=$2
    convert "$shot" -depth 8 txt:- | awk -v c="$channel" -F'[(),]+' '
        NR > 1 { v[1] = $3; v[2] = $4; v[3] = $5
                 others = 0; for (k = 1; k <= 3; ++k) if (k != c && v[k] > 100) others = 1
                 if (v[c] > 100 && !others && v[1 + (c % 3)] < 60 && v[1 + ((c + 1) % 3)] < 60) strong++
                 else if (others) other++ }
        END { printf "%d %d\n", strong, other }'
}

# check FILE CHANNEL NAME [LEAST]: shows FILE, closes it, and checks that the picture has
# at least LEAST (default 200) pixels of the file's colour and none of another.
check() {
    local file=$1 channel=$2 name=$3 least=${4:-200} out=$pictures/tavro-view-$3
    "$here/scripts/tour.sh" --start-only "$xclose" "$out" "$program" "$file" >"$out.log" 2>&1 ||
        fail "$name: $(tail -n 3 "$out.log")"
    local strong other
    read -r strong other < <(count_pixels "$out/01-start.png" "$channel")
    [ "$strong" -ge "$least" ] || fail "$name: only $strong pixels of the file's colour"
    [ "$other" -eq 0 ] || fail "$name: $other pixels of another colour"
    # -o smooths edges by default and the window does not: compared with jagged edges.
    "$program" --jagged-edges -o "$out/picture.png" "$file" || fail "$name: tavro-view -o ended with status $?"
    local differ
    differ=$(compare -metric AE "$out/01-start.png" "$out/picture.png" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "$name: the picture of -o differs from the window in $differ pixels"
    echo "$name: $strong pixels of the file's own colour, none of another; closed with status 0;" \
        "-o wrote the same picture"
}

check "$points" 1 points
check "$few" 2 few-points $((6 * 7 * 7))  # each point a square of about 8 x 8 pixels
check "$quad" 3 quad
check "$lines" 1 lines 300
# Line segments, not a filled square: the middle of the window, where the square's middle
# is, stays black.
middle=$(convert "$pictures/tavro-view-lines/01-start.png" -format '%[fx:int(255*max(r,max(g,b)))]' -crop 1x1+400+300 info:)
[ "$middle" -eq 0 ] || fail "lines: the middle of the polyline is filled ($middle)"
check "$cube_points" 2 cube-points $((8 * 7 * 7))
check "$mixed" 3 mixed
grep -q "^tavro-view: warning: $mixed: only the faces are shown, not the 1 line element ('l')\$" \
    "$pictures/tavro-view-mixed.log" || fail "mixed: no warning about the line left out"

# A 30 x 30 grid of white points whose quality is 0 on the left, 5 in the middle and 10
# on the right.
quality=$pictures/quality.ply
{
    printf 'ply\nformat ascii 1.0\nelement vertex 900\n'
    printf 'property float x\nproperty float y\nproperty float z\nproperty float quality\n'
    printf 'property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n'
    for y in $(seq 0 29); do
        for x in $(seq 0 29); do printf '%d %d 0 %d 255 255 255\n' "$x" "$y" "$((x / 10 * 5))"; done
    done
} >"$quality"

# colour_places SHOT FIRST LAST COLOURS...: in the columns FIRST to LAST, per colour
# "R,G,B" (within 3 of each channel) the pixels of that colour and their mean column (or
# row, with ROWS=1); then the pixels of any other colour than these and black.
colour_places() {
    local shot=$1 first=$2 last=$3
    shift 3
    convert "$shot" -depth 8 txt:- | awk -v wanted="$*" -v first="$first" -v last="$last" -v rows="${ROWS:-0}" -F'[(),: ]+' '
        BEGIN { n = split(wanted, w, " ") }
        NR > 1 && $1 >= first && $1 <= last { found = 0
                 for (k = 1; k <= n; ++k) { split(w[k], c, ",")
                     if ((($3 - c[1]) ^ 2) <= 9 && (($4 - c[2]) ^ 2) <= 9 && (($5 - c[3]) ^ 2) <= 9) {
                         count[k]++; columns[k] += rows ? $2 : $1; found = 1 } }
                 if (!found && $3 + $4 + $5 > 30) other++ }
        END { for (k = 1; k <= n; ++k) printf "%d %d ", count[k], count[k] ? columns[k] / count[k] : -1
              printf "%d\n", other }'
}

# Coolwarm's published first, middle and last points (Moreland's CoolWarmFloat33) in bytes.
low=59,76,192 middle=221,221,221 high=180,4,38
out=$pictures/tavro-view-quality
"$here/scripts/tour.sh" --start-only "$xclose" "$out" "$program" --colour-by quality --map coolwarm --range 0:10 \
    "$quality" >"$out.log" 2>&1 || fail "quality: $(tail -n 3 "$out.log")"
# The window is 800 pixels wide; the bar stands right of column 700, the points left of it.
read -r n_low x_low n_middle x_middle n_high x_high other < <(colour_places "$out/01-start.png" 0 699 $low $middle $high)
for n in "$n_low" "$n_middle" "$n_high"; do
    [ "$n" -ge 100 ] || fail "quality: only $n_low, $n_middle and $n_high pixels of the low, middle and high colours"
done
[ "$x_low" -lt "$x_middle" ] && [ "$x_middle" -lt "$x_high" ] ||
    fail "quality: colours out of place (mean columns $x_low, $x_middle, $x_high)"
[ "$other" -eq 0 ] || fail "quality: $other pixels of another colour"
echo "quality: $n_low, $n_middle, $n_high pixels of coolwarm's low, middle and high colours, left to right; none other"
read -r n_low y_low n_high y_high other < <(ROWS=1 colour_places "$out/01-start.png" 700 799 $low $high)
[ "$n_low" -ge 16 ] && [ "$n_high" -ge 16 ] && [ "$y_high" -lt "$y_low" ] ||
    fail "quality: no colour bar from coolwarm's low colour up to its high one ($n_low pixels at row $y_low, $n_high at row $y_high)"
[ "$other" -ge 1000 ] || fail "quality: only $other pixels of the bar's other colours and text"
echo "quality: the colour bar, coolwarm's low colour at row $y_low up to its high colour at row $y_high"

# The example mesh_file.
out=$pictures/mesh_file
"$here/scripts/tour.sh" --start-only "$xclose" "$out" "$example" >"$out.log" 2>&1 || fail "mesh_file: $(tail -n 3 "$out.log")"
lit=$(convert "$out/01-start.png" -depth 8 txt:- | awk -F'[(),: ]+' 'NR > 1 && $3 + $4 + $5 > 30 { n++ } END { print n + 0 }')
colours=$(convert "$out/01-start.png" -format '%k' info:)
[ "$lit" -ge 20000 ] || fail "mesh_file: only $lit pixels of the wave"
[ "$colours" -ge 50 ] || fail "mesh_file: only $colours colours"
echo "mesh_file, wave.ply: $lit pixels in $colours colours; closed with status 0"

broken=$pictures/broken.ply
printf 'ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n' >"$broken"
status=0
message=$("$example" "$broken" 2>&1) || status=$?
[ "$status" -eq 2 ] || fail "mesh_file, a broken file: status $status"
[ "$message" = "$broken:4: the file ends before 'end_header'" ] || fail "mesh_file, a broken file: '$message'"
echo "mesh_file, a broken file: one line, status 2"
