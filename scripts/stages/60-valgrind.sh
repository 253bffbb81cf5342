#!/usr/bin/env bash
# Memory check with valgrind's memcheck of two whole programs on a virtual display: the
# cube-chain demo driven by a few mouse and key inputs, and the event-loop example with
# its timer, each closed as a window manager closes a window. Fails on any memcheck error
# or any block definitely lost, except those inside X11, SDL 1.2 and Mesa that
# scripts/valgrind.supp names.
# Usage: scripts/stages/60-valgrind.sh [BUILD-FOLDER]   (default build/valgrind)
set -euo pipefail
build=${1:-build/valgrind}

if [ "${2:-}" != --on-display ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -Wno-dev >/dev/null
  cmake --build "$build" -j"$(nproc)" --target tavro_demo event_loop tavro_xclose
  exec scripts/with-xvfb.sh "$0" "$build" --on-display
fi

logs=$build/valgrind-logs
mkdir -p "$logs"

# memcheck NAME PROGRAM: starts PROGRAM under memcheck in the background; sets $pid and
# $window once the program's window is on the screen.
memcheck() {
  local name=$1 program=$2
  valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --error-exitcode=99 --num-callers=30 --keep-debuginfo=yes \
    --suppressions=scripts/valgrind.supp --log-file="$logs/$name.log" "$program" &
  pid=$!
  window=
  # Polled rather than waited for with --sync: a search fails when it meets a window
  # that is being destroyed, and SDL replaces its window while it sets the video mode.
  for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 1
  done
  [ -n "$window" ] || { echo "$name: no window appeared in 120 s" >&2; kill "$pid"; exit 1; }
}

# close_and_check NAME: sends the close request, waits for the program and checks its
# status and memcheck's verdict.
close_and_check() {
  local name=$1 status=0
  sleep 1
  "$build/tests/tavro_xclose" "$window"
  wait "$pid" || status=$?
  grep -E "ERROR SUMMARY|definitely lost|indirectly lost|suppressed:" "$logs/$name.log" | sed "s/^==[0-9]*==/$name:/"
  if [ "$status" -ne 0 ]; then
    echo "$name: exit status $status (99: memcheck found errors), log in $logs/$name.log" >&2
    exit 1
  fi
}

# The demo: a left drag turns the model, a right drag pans it, a wheel notch, then the
# wireframe and lighting keys.
memcheck demo "$build/demo/tavro_demo"
xdotool mousemove --window "$window" 320 240 mousedown 1 mousemove --window "$window" 340 250 mouseup 1
xdotool mousedown 3 mousemove --window "$window" 300 230 mouseup 3 click 4
xdotool windowfocus --sync "$window" key w key l
close_and_check demo

# The event-loop example: its 20 ms timer turns the model on its own; space pauses it.
memcheck event_loop "$build/examples/event_loop"
sleep 2
xdotool windowfocus --sync "$window" key space
close_and_check event_loop
