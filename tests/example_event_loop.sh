#!/usr/bin/env bash
# The event-loop example as a person sees it, on the virtual display: with no input at
# all the picture keeps changing (the timer turns the model), space stops the turning,
# and the window manager's close request ends the program with status 0.
# Usage: example_event_loop.sh EVENT_LOOP_PROGRAM XCLOSE_PROGRAM PICTURE_FOLDER
# Runs on a virtual display of its own: with no window manager the windows of tests
# running beside it would cover its window, and its search for the window would walk a
# window tree that other programs change under it.
set -euo pipefail
if [ -z "${TAVRO_OWN_DISPLAY:-}" ]; then
    TAVRO_OWN_DISPLAY=1 exec "$(dirname "$0")/../scripts/with-xvfb.sh" bash "$0" "$@"
fi
program=$1 xclose=$2 pictures=$3
mkdir -p "$pictures"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# shellcheck source=e2e/start_window.sh
source "$(dirname "$0")/e2e/start_window.sh"
start_window "$program"

shot() { timeout 20 import -window "$window" "$pictures/event_loop-$1.png"; }
# same A B: succeeds when the two pictures are alike, fails when they differ; an error of
# ImageMagick itself (a missing or broken picture) fails the test, as it says nothing
# about the pictures.
same() {
    local status=0
    compare -metric AE "$pictures/event_loop-$1.png" "$pictures/event_loop-$2.png" null: \
        2>"$pictures/event_loop-compare.txt" || status=$?
    [ "$status" -le 1 ] || fail "ImageMagick's compare of $1 and $2 failed (status $status): $(cat "$pictures/event_loop-compare.txt")"
    return "$status"
}

# The window is on the screen before its first frame: pictures until the model shows
# (more than the background's one colour), up to 10 s.
for _ in $(seq 50); do
    shot first
    [ "$(convert "$pictures/event_loop-first.png" -format '%k' info:)" -gt 1 ] && break
    sleep 0.2
done
[ "$(convert "$pictures/event_loop-first.png" -format '%k' info:)" -gt 1 ] || fail "no frame was drawn in 10 s"

# Pictures a moment apart until two differ: ticks alone must turn the model.
changed=no
for _ in $(seq 50); do
    sleep 0.2
    shot later
    if ! same first later; then changed=yes; break; fi
done
[ "$changed" = yes ] || fail "the picture did not change in 10 s without input (no timer ticks?)"

# Space pauses the turning: from then on two pictures a moment apart are the same.
xdotool windowfocus --sync "$window" key space
still=no
for _ in $(seq 30); do
    shot paused-a
    sleep 0.3
    shot paused-b
    if same paused-a paused-b; then still=yes; break; fi
done
[ "$still" = yes ] || fail "the model kept turning after space"

# The close request ends the loop and the program.
"$xclose" "$window"
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 10 s after the close request"
status=0
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "exit status $status after the close request, expected 0"
echo "event_loop: turned by its timer, paused by space, closed with status 0"
