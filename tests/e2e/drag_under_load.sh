#!/usr/bin/env bash
# End-to-end: the viewer keeps up with a real mouse on a large mesh. A left drag of a few
# hundred motion reports, paced like a 125 Hz mouse, over a sphere of 100,000 triangles;
# then the pointer moves with no button held, which must leave the picture exactly as it
# was (a lost button release would keep the model turning). Finally the window manager's
# close request must end the program with status 0.
#
# Usage: tests/e2e/drag_under_load.sh VIEWER-BINARY XCLOSE-BINARY OUTPUT-FOLDER
# Runs on a virtual display of its own (no window manager: the window sits at the top
# left corner and the pointer is moved in window coordinates).
set -euo pipefail

if [ -z "${TAVRO_OWN_DISPLAY:-}" ]; then
    root=$(cd "$(dirname "$0")/../.." && pwd)
    TAVRO_OWN_DISPLAY=1 exec "$root/scripts/with-xvfb.sh" bash "$0" "$@"
fi

viewer=$1
xclose=$2
out=$3
mkdir -p "$out"
rm -f "$out"/*.png

fail() {
    echo "FAIL: $*"
    exit 1
}

# shellcheck source=start_window.sh
source "$(dirname "$0")/start_window.sh"
start_window "$viewer"

# shot NAME: a screenshot once the picture has settled (two grabs in a row the same).
shot() {
    local file="$out/$1.png" previous="$out/.previous.png"
    timeout 20 import -window "$window" "$previous"
    for _ in $(seq 1 50); do
        sleep 0.2
        timeout 20 import -window "$window" "$file"
        cmp -s "$file" "$previous" && break
        cp "$file" "$previous"
    done
    rm -f "$previous"
}

# pixels_differing A B: how many pixels differ between shots A and B.
pixels_differing() {
    compare -metric AE "$out/$1.png" "$out/$2.png" null: 2>&1 || true
}

# moves N: one xdotool run that moves the pointer N times, 8 ms apart (a 125 Hz mouse),
# on a figure eight around the window's centre.
moves() {
    local args
    args=$(awk -v n="$1" 'BEGIN {
        for (i = 1; i <= n; i++) {
            t = 6.2831853 * i / 100
            printf " mousemove --window %s %d %d sleep 0.008", "'"$window"'", 320 + 120 * sin(t), 240 + 80 * sin(2 * t)
        }
    }')
    # shellcheck disable=SC2086
    xdotool $args
}

shot 1-start
xdotool mousemove --window "$window" 320 240
xdotool mousedown 1
moves 300
xdotool mousemove --window "$window" 380 270
xdotool mouseup 1
released=$(date +%s.%N)
shot 2-after-drag
settled=$(date +%s.%N)
moves 200
shot 3-after-moves-without-button

echo "the picture settled $(awk -v a="$released" -v b="$settled" 'BEGIN { printf "%.1f", b - a }') s after the release (for information: screenshots take part of it)"
changed=$(pixels_differing 1-start 2-after-drag)
echo "pixels changed by the drag: $changed"
[ "$changed" != 0 ] || fail "the drag did not turn the model"
unchanged=$(pixels_differing 2-after-drag 3-after-moves-without-button)
echo "pixels changed by moves with no button held: $unchanged"
[ "$unchanged" = 0 ] || fail "moves with no button held changed the picture: the button's release was lost"

"$xclose" "$window"
status=0
timeout 60 tail --pid="$pid" -f /dev/null || fail "the viewer did not end after the close request"
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "the viewer ended with status $status"
echo "all checks passed; screenshots in $out"
