#!/usr/bin/env bash
# End-to-end: the real demo program on a virtual display of its own, driven with the
# mouse and keyboard through scripts/tour.sh, each picture (saved by the program on the
# key p) checked for what a person would see, then the window closed through the window
# manager's close request.
#
# Usage: tests/e2e/demo_tour.sh DEMO-BINARY XCLOSE-BINARY SHOT-STATS-BINARY OUTPUT-FOLDER
set -euo pipefail

demo=$1
xclose=$2
stats_tool=$3
out=$4
root=$(cd "$(dirname "$0")/../.." && pwd)

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The tour runs on a display of its own: with no window manager every window sits at
# the top left corner, and windows of tests running beside this one would cover it.
status=0
"$root/scripts/with-xvfb.sh" "$root/scripts/tour.sh" "$xclose" "$out" "$demo" | tee "$out.log" || status=$?
[ "$status" -eq 0 ] || fail "the demo (or the tour) ended with status $status"
grep -q '^exit status 0$' "$out.log" || fail "the demo did not exit with status 0 after the close request"

# stats NAME: reads the figures of shot NAME into the arrays lit, cx, cy, nongrey and
# shades, indexed by NAME.
declare -A lit cx cy nongrey shades
stats() {
    local line
    line=$(convert "$out/$1.png" -depth 8 ppm:- | "$stats_tool")
    echo "$1: $line"
    read -r _ "lit[$1]" _ "cx[$1]" _ "cy[$1]" _ "nongrey[$1]" _ "shades[$1]" <<<"$line"
}

# check DESCRIPTION AWK-CONDITION NAME=VALUE...: the condition over the values given.
check() {
    local what=$1 cond=$2 assignments=()
    shift 2
    for a in "$@"; do assignments+=(-v "$a"); done
    awk "${assignments[@]}" "BEGIN { exit !($cond) }" || fail "$what ($cond; $*)"
}

# moved DESCRIPTION FROM TO DX-MIN DX-MAX DY-MIN DY-MAX: the centroid of the lit pixels
# moved from shot FROM to shot TO by an amount within the bounds (pixels, y downward).
moved() {
    check "$1" "dx >= $4 && dx <= $5 && dy >= $6 && dy <= $7" \
        dx="$(awk "BEGIN { print ${cx[$3]} - ${cx[$2]} }")" dy="$(awk "BEGIN { print ${cy[$3]} - ${cy[$2]} }")"
}

same_picture() {
    local diff
    diff=$(compare -metric AE "$out/$1.png" "$out/$2.png" null: 2>&1 || true)
    [ "$diff" = "0" ] || fail "$2 should look exactly like $1 ($diff pixels differ)"
}

for shot in "$out"/*.png; do stats "$(basename "$shot" .png)"; done

for shot in "${!lit[@]}"; do
    check "$shot: the chain is visible" "lit > 300" lit="${lit[$shot]}"
    check "$shot: the chain is grey" "nongrey == 0" nongrey="${nongrey[$shot]}"
done

# The key p saves exactly what the window shows, as a screenshot from outside sees it.
same_picture 01-start 01-start-window

check "the whole chain shows, right of and above the model origin at the centre" \
    "lit > 5000 && cx > 330 && cy < 240" lit="${lit[01-start]}" cx="${cx[01-start]}" cy="${cy[01-start]}"

# A right drag pans: the model origin follows the pointer exactly; the centroid of the
# chain, spread in depth, moves about as far.
moved "a right drag by (80, 40) moves the chain with the pointer" 01-start 02-pan-right-down 70 95 32 55
moved "a right drag back brings the chain back" 01-start 03-pan-back -1 1 -1 1
check "the chain is lit: its faces have several shades" "shades >= 2" shades="${shades[02-pan-right-down]}"

# A middle drag rolls about the viewing axis through the model origin, which sits at the
# window's centre: the picture turns about the centre, half a degree per pixel.
roll=$(awk -v x0="${cx[03-pan-back]}" -v y0="${cy[03-pan-back]}" -v x1="${cx[04-roll]}" -v y1="${cy[04-roll]}" \
    'BEGIN { printf "%.1f", (atan2(240 - y0, x0 - 320) - atan2(240 - y1, x1 - 320)) * 180 / 3.14159265 }')
check "a middle drag by 60 pixels to the right rolls the chain 30 degrees clockwise" \
    "roll > 27 && roll < 33" roll="$roll"
moved "a middle drag back rolls the chain back" 03-pan-back 05-roll-back -1 1 -1 1

# A left+right drag turns the view about the eye: the scene ahead moves with the pointer,
# by 4.98 degrees here, about 50 pixels at the chain's distance.
moved "a left+right drag to the right swings the scene to the right" \
    03-pan-back 06-turn-view-right 35 65 -8 8
moved "a left+right drag back swings it back" 03-pan-back 07-turn-view-back -1 1 -1 1

moved "a right drag by (-100, 30) moves the chain with the pointer" 07-turn-view-back 08-pan-left -130 -85 20 45

# A left drag turns the model about its origin: down and to the left, the side facing
# the viewer moves with the pointer and the top and right faces come into view.
moved "a left drag down and to the left turns the front of the chain down and left" \
    08-pan-left 09-turn -80 -10 10 60
check "the turned chain shows three faces of different brightness" "shades >= 3" shades="${shades[09-turn]}"

check "w shows the wireframe: grey edges around black faces" \
    "lit > 300 && lit < 0.25 * l0 && shades == 1" lit="${lit[10-wireframe]}" l0="${lit[09-turn]}" shades="${shades[10-wireframe]}"
same_picture 10-wireframe 11-wireframe-l
check "w returns to shaded faces, unlit after l: one flat grey" \
    "lit == l0 && shades == 1" lit="${lit[12-unlit]}" l0="${lit[09-turn]}" shades="${shades[12-unlit]}"
same_picture 09-turn 13-lit
check "two wheel notches up bring the chain nearer: larger" "lit > 1.6 * l0" \
    lit="${lit[14-wheel-nearer]}" l0="${lit[13-lit]}"

echo "screenshots in $out"
if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
