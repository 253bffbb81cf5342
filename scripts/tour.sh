#!/usr/bin/env bash
# Runs the cube-chain demo on the current X display and takes it through a short tour as
# a user would: pan, roll, turn the view, turn, wireframe, lighting, wheel. After each
# step it presses p, the viewer's picture key, and keeps the picture that the program
# saves; the first picture is also compared with a screenshot of the window taken from
# outside. At the end it closes the window as a window manager would and exits with the
# program's exit status.
#
# Usage: scripts/tour.sh [--start-only] XCLOSE-BINARY OUTPUT-FOLDER PROGRAM [ARGS...]
# --start-only takes one screenshot of the window only (for programs other than the
# demo, which may have no picture key).
# Needs DISPLAY, xdotool and ImageMagick's import. Prints each picture's path, one per
# line, as "shot NAME PATH". The program's standard output goes to OUTPUT-FOLDER/output.txt.
# Expects no window manager (the window sits where SDL puts it), as on a bare virtual
# display; the pointer is moved in window coordinates.
set -euo pipefail

start_only=false
if [ "${1:-}" = --start-only ]; then
    start_only=true
    shift
fi
xclose=$1
out=$2
shift 2
mkdir -p "$out"
rm -f "$out"/*.png
output=$out/output.txt

"$@" >"$output" &
pid=$!
# If anything below fails, do not leave the program running.
trap 'kill "$pid" 2>/dev/null || true' EXIT

# The program's status, once it has ended.
finish() {
    local status=0
    wait "$pid" || status=$?
    trap - EXIT
    echo "exit status $status"
    exit "$status"
}

# Waits up to 20 s for the window. A program that ends before showing one (a mesh file
# it cannot read, say) ends the tour with its own status.
window=
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || finish
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "no window appeared for: $*" >&2; exit 1; }

# A screenshot of the window from outside, taken once the picture has settled: two grabs
# in a row that are the same and show more than one colour (a window that is mapped but
# not yet drawn is all one colour, and stays so for a while on a loaded machine).
grab() {
    local name=$1 file="$out/$1.png" previous="$out/.previous.png"
    import -window "$window" "$previous"
    for _ in $(seq 1 50); do
        sleep 0.2
        import -window "$window" "$file"
        cmp -s "$file" "$previous" && [ "$(convert "$file" -format '%k' info:)" -gt 1 ] && break
        cp "$file" "$previous"
    done
    rm -f "$previous"
    echo "shot $name $file"
}

# drag BUTTONS DX DY: holds the buttons (in the order given) at the window's centre,
# moves the pointer by (DX, DY) in ten steps, then releases them.
drag() {
    local buttons=$1 dx=$2 dy=$3 b i
    xdotool mousemove --window "$window" 320 240
    for b in $buttons; do xdotool mousedown "$b"; done
    for i in $(seq 1 10); do
        xdotool mousemove --window "$window" $((320 + dx * i / 10)) $((240 + dy * i / 10))
    done
    for b in $buttons; do xdotool mouseup "$b"; done
}

wheel() {
    local button=$1 notches=$2
    xdotool mousemove --window "$window" 320 240
    xdotool click --repeat "$notches" --delay 50 "$button"
}

key() {
    xdotool mousemove --window "$window" 320 240
    xdotool key "$1"
}

# The picture that the program saves on the key p, moved to OUTPUT-FOLDER/NAME.png. The
# key is handled after every input sent before it, so the picture shows all of that input.
shot() {
    local name=$1 saved_before saved=
    saved_before=$(grep -c '^saved picture ' "$output" || true)
    key p
    for _ in $(seq 1 100); do
        saved=$(sed -n 's/^saved picture //p' "$output" | sed -n "$((saved_before + 1))p")
        [ -n "$saved" ] && break
        sleep 0.1
    done
    [ -n "$saved" ] || { echo "the program saved no picture for $name" >&2; exit 1; }
    mv "$saved" "$out/$name.png"
    echo "shot $name $out/$name.png"
}

if $start_only; then
    grab 01-start
else
    shot 01-start
    grab 01-start-window
    drag 3 80 40;      shot 02-pan-right-down
    drag 3 -80 -40;    shot 03-pan-back
    drag 2 60 0;       shot 04-roll
    drag 2 -60 0;      shot 05-roll-back
    drag "1 3" 60 0;   shot 06-turn-view-right
    drag "1 3" -60 0;  shot 07-turn-view-back
    drag 3 -100 30;    shot 08-pan-left
    drag 1 -50 40;     shot 09-turn
    key w;             shot 10-wireframe
    key l;             shot 11-wireframe-l
    key w;             shot 12-unlit
    key l;             shot 13-lit
    wheel 4 2;         shot 14-wheel-nearer
fi

"$xclose" "$window"
finish
