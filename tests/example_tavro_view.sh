#!/usr/bin/env bash
# tavro-view as a person sees it, on the virtual display: a file's own colours reach the
# screen, for a PLY point cloud (ASCII, red points), a cloud of six points (green, large
# enough to see) and a PLY polygon (binary, big-endian, a blue quadrilateral); nothing of
# another colour is drawn, and the window manager's close request ends the program with
# status 0.
# Usage: example_tavro_view.sh TAVRO_VIEW XCLOSE_PROGRAM PICTURE_FOLDER
set -euo pipefail
program=$1 xclose=$2 pictures=$3
here=$(cd "$(dirname "$0")/.." && pwd)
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
    echo "$name: $strong pixels of the file's own colour, none of another; closed with status 0"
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
