#!/usr/bin/env bash
# A tavro window as a person sees it on a desktop, on a display of its own: bare (no
# window manager, nothing keeps a covered window's pixels) or under openbox.
#   - covered and uncovered, the picture comes back by itself, in show() (tavro-view) and
#     in a loop of the program's own (examples/event_loop): 0 pixels differ;
#   - the title and the window class, as xprop (and the window manager) read them;
#   - shrunk to 1 pixel high and back, the picture is the one before;
#   - resized (and maximised, under the window manager), the picture and the 'p' picture
#     equal those of a window opened at that size with the same view, and the same drags
#     afterwards pan and turn both alike.
# Usage: window_behaviour.sh bare|openbox TAVRO_VIEW EVENT_LOOP SIZED_VIEWER XCOVER XCLOSE
#                            DATA_FOLDER PICTURE_FOLDER
# Run it on a display of its own (scripts/with-xvfb.sh): it covers, resizes and drags.
set -euo pipefail
mode=$1 view=$2 loop=$3 sized=$4 xcover=$5 xclose=$6 data=$7
out=$8/$mode
rm -rf "$out"
mkdir -p "$out"

fail() {
    echo "FAILED ($mode): $*" >&2
    exit 1
}

children=()
trap 'for p in "${children[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

# poll TRIES COMMAND...: runs COMMAND every 0.2 s until it succeeds; fails after TRIES.
poll() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

if [ "$mode" = openbox ]; then
    openbox --sm-disable >"$out/openbox.log" 2>&1 &
    children+=($!)
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    poll 100 wm_running || fail "openbox did not start"
fi

# start NAME FOLDER PROGRAM [ARGS...]: runs the program in FOLDER (where 'p' saves) and
# sets `window` to its window once it is on the screen.
start() {
    local name=$1 folder=$2
    shift 2
    mkdir -p "$folder"
    (cd "$folder" && exec "$@") >"$out/$name.log" 2>&1 &
    pid=$!
    children+=("$pid")
    # A window manager makes and destroys windows of its own meanwhile, which a single
    # `xdotool search --sync` may trip over: search again until the window is there.
    window=""
    for _ in $(seq 300); do
        window=$(timeout 10 xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && return 0
        sleep 0.2
    done
    fail "no window of $name appeared"
}

# close WINDOW PID: the window manager's close request; the program ends with status 0.
close() {
    "$xclose" "$1"
    poll 100 eval "! kill -0 $2 2>/dev/null" || fail "still running 20 s after the close request"
    wait "$2" || fail "exit status $? after the close request"
}

shot() { timeout 20 import -window "$1" "$out/$2.png"; }
size_of() { identify -format '%wx%h' "$out/$1.png"; }

# differ A B: the number of pixels that differ between two pictures by more than a few
# levels, or "size" when their sizes differ.
differ() {
    local a=$1 b=$2
    [ "$(size_of "$a")" = "$(size_of "$b")" ] || { echo size; return; }
    local n
    n=$(compare -metric AE -fuzz 3% "$out/$a.png" "$out/$b.png" null: 2>&1 >/dev/null) || true
    printf '%.0f\n' "$n" 2>/dev/null || fail "ImageMagick's compare of $a and $b failed: $n"
}

# alike A B [PIXELS]: A and B differ in at most PIXELS pixels (0 by default): a few
# pixels of edge noise are allowed where two windows are compared.
alike() {
    local n
    n=$(differ "$1" "$2")
    [ "$n" != size ] && [ "$n" -le "${3:-0}" ]
}

# shot_until NAME WINDOW REFERENCE [PIXELS]: screenshots until one is alike REFERENCE.
shot_until() {
    local name=$1 win=$2 ref=$3 pixels=${4:-0}
    for _ in $(seq 50); do
        shot "$win" "$name"
        alike "$name" "$ref" "$pixels" && return 0
        sleep 0.2
    done
    fail "$name: $(differ "$name" "$ref") pixels differ from $ref after 10 s"
}

# stable NAME WINDOW: screenshots until two in a row are the same (the picture has settled).
stable() {
    shot "$2" "$1-previous"
    for _ in $(seq 50); do
        sleep 0.2
        shot "$2" "$1"
        alike "$1" "$1-previous" && return 0
        cp "$out/$1.png" "$out/$1-previous.png"
    done
    fail "$1: the picture did not settle in 10 s"
}

# expose NAME WINDOW: covers the window's top-left corner with another window and takes it
# away; the picture must come back whole without any input.
expose() {
    local name=$1 win=$2
    shot "$win" "$name-before"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    coproc COVER { "$xcover" $((X - 50)) $((Y - 50)) 400 300; }
    local line=""
    read -r line <&"${COVER[0]}" || true
    [ "$line" = covered ] || fail "$name: the cover window did not appear"
    shot "$win" "$name-covered"
    alike "$name-covered" "$name-before" && fail "$name: the cover window did not show over the window"
    local cover_pid=$COVER_PID
    eval "exec ${COVER[1]}>&-"
    wait "$cover_pid"
    shot_until "$name-uncovered" "$win" "$name-before"
    echo "$name: $(differ "$name-uncovered" "$name-before") pixels differ after the cover left"
}

# has_name WINDOW TITLE-PATTERN CLASS: the title and the class as xprop reads them (and
# as the window manager lists them, under one).
has_name() {
    local props
    props=$(xprop -id "$1" WM_NAME _NET_WM_NAME WM_CLASS)
    grep -q "^WM_NAME(.*) = \"$2\"$" <<<"$props" || fail "title: expected $2, got: $props"
    grep -q "^_NET_WM_NAME(.*) = \"$2\"$" <<<"$props" || fail "title: expected $2, got: $props"
    grep -q "^WM_CLASS(STRING) = \"$3\", \"$3\"$" <<<"$props" || fail "class: expected $3, got: $props"
    if [ "$mode" = openbox ]; then
        local listed
        listed=$(wmctrl -lx | awk -v id="$(printf '0x%08x' "$1")" '$1 == id')
        grep -q "$3\\.$3 .*$2\$" <<<"$listed" || fail "openbox lists the window as: $listed"
    fi
}

# drag WINDOW BUTTONS DX DY: presses the buttons in the window's middle, moves the pointer
# by (DX, DY) and releases them.
drag() {
    local win=$1 buttons=$2 dx=$3 dy=$4 b
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    for b in $buttons; do xdotool mousedown "$b"; done
    xdotool mousemove_relative --sync -- "$dx" "$dy"
    for b in $buttons; do xdotool mouseup "$b"; done
}

# navigate NAME WINDOW: a pan and a turn about the eye, the same in every window.
navigate() {
    drag "$2" 3 40 -30
    drag "$2" "1 3" 60 24
    stable "$1" "$2"
}

# picture_key NAME WINDOW FOLDER: 'p' in the window; the saved picture becomes NAME.
picture_key() {
    rm -f "$3/tavro-0001.png"
    xdotool windowfocus --sync "$2" key p 2>/dev/null || xdotool key --window "$2" p
    poll 100 test -s "$3/tavro-0001.png" || fail "$1: 'p' saved no picture"
    cp "$3/tavro-0001.png" "$out/$1.png"
}

# resize_to NAME WINDOW WxH: asks for the size and waits until the picture has it.
resize_to() {
    xdotool windowsize "$2" "${3%x*}" "${3#*x}"
    for _ in $(seq 50); do
        shot "$2" "$1"
        [ "$(size_of "$1")" = "$3" ] && return 0
        sleep 0.2
    done
    fail "$1: the window did not take the size $3 (it is $(size_of "$1"))"
}

# --- tavro-view: name and exposure ---------------------------------------------------
start view "$out/view" "$view" "$data/torus.obj"
view_window=$window view_pid=$pid
has_name "$view_window" "torus.obj - tavro-view" tavro-view
stable view-first "$view_window"
expose view "$view_window"
close "$view_window" "$view_pid"

# --- the event-loop example: exposure in a loop of the program's own -----------------
start event_loop "$out/loop" "$loop"
loop_window=$window loop_pid=$pid
has_name "$loop_window" event_loop event_loop
xdotool windowfocus --sync "$loop_window" key space  # pauses the turning
stable loop-paused "$loop_window"
expose loop "$loop_window"
close "$loop_window" "$loop_pid"

# --- resizing: tiny and back, a new size, 'p' and navigation at that size -------------
new_size=500x360
start resized "$out/resized" "$sized" 640 480
resized_window=$window resized_pid=$pid
has_name "$resized_window" tavro_sized_viewer tavro_sized_viewer
stable resized-640x480 "$resized_window"
xdotool windowsize "$resized_window" 640 1
is_tiny() { eval "$(xdotool getwindowgeometry --shell "$resized_window")" && [ "$HEIGHT" -eq 1 ]; }
poll 50 is_tiny || fail "the window did not shrink to 1 pixel high"
poll 10 kill -0 "$resized_pid" || fail "the program ended when its window was 1 pixel high"
shot "$resized_window" resized-tiny
xdotool windowsize "$resized_window" 640 480
shot_until resized-back "$resized_window" resized-640x480
echo "1 pixel high and back: $(differ resized-back resized-640x480) pixels differ from before"

resize_to resized-new "$resized_window" "$new_size"
stable resized-new "$resized_window"
picture_key resized-new-p "$resized_window" "$out/resized"
navigate resized-navigated "$resized_window"
close "$resized_window" "$resized_pid"

start fresh "$out/fresh" "$sized" "${new_size%x*}" "${new_size#*x}"
fresh_window=$window fresh_pid=$pid
stable fresh "$fresh_window"
picture_key fresh-p "$fresh_window" "$out/fresh"
navigate fresh-navigated "$fresh_window"
close "$fresh_window" "$fresh_pid"

alike resized-new fresh 20 || fail "resized to $new_size: $(differ resized-new fresh) pixels differ from a window opened at that size"
alike resized-new-p fresh-p 20 || fail "'p' after the resize: $(differ resized-new-p fresh-p) pixels differ from the fresh window's"
alike resized-new-p resized-new 20 || fail "'p' after the resize: $(differ resized-new-p resized-new) pixels differ from the window's picture"
alike resized-navigated fresh-navigated 20 ||
    fail "navigation after the resize: $(differ resized-navigated fresh-navigated) pixels differ from the fresh window's"
alike resized-navigated resized-new 20 && fail "the drags did not move the picture"
echo "resized to $new_size: $(differ resized-new fresh) pixels differ from a fresh window, $(differ resized-navigated fresh-navigated) after the same drags"

# --- maximised, where a window manager can maximise -----------------------------------
if [ "$mode" = openbox ]; then
    start maximised "$out/maximised" "$sized" 640 480
    max_window=$window max_pid=$pid
    stable maximised-before "$max_window"
    wmctrl -i -r "$max_window" -b add,maximized_vert,maximized_horz
    grown() {
        shot "$max_window" maximised
        [ "$(size_of maximised)" != 640x480 ]
    }
    poll 50 grown || fail "the window did not grow when maximised"
    stable maximised "$max_window"
    max_size=$(size_of maximised)
    picture_key maximised-p "$max_window" "$out/maximised"
    close "$max_window" "$max_pid"
    start fresh-max "$out/fresh-max" "$sized" "${max_size%x*}" "${max_size#*x}"
    stable fresh-max "$window"
    picture_key fresh-max-p "$window" "$out/fresh-max"
    close "$window" "$pid"
    alike maximised-p fresh-max-p 20 ||
        fail "maximised to $max_size: $(differ maximised-p fresh-max-p) pixels differ from a window opened at that size"
    alike maximised maximised-p 20 || fail "maximised: the picture and 'p' differ in $(differ maximised maximised-p) pixels"
    echo "maximised to $max_size: $(differ maximised-p fresh-max-p) pixels differ from a fresh window"
fi
echo "window behaviour ($mode): all checks passed"
