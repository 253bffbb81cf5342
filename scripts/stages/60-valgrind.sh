#!/usr/bin/env bash
# Memory check with valgrind's memcheck of whole programs on a virtual display: the
# cube-chain demo, the mesh viewer tavro-view and every example program, each driven by
# a short scripted session of mouse and key input and closed as a window manager closes
# a window (programs that only draw a picture run to their end). Fails on any
# memcheck error or any block definitely lost, except those inside X11, SDL 1.2 and Mesa
# that scripts/valgrind.supp names, and on an example that has no session here.
# Usage: scripts/stages/60-valgrind.sh [BUILD-FOLDER]   (default build/valgrind)
set -euo pipefail
build=${1:-build/valgrind}

# Every program that examples/CMakeLists.txt makes, and the viewer.
examples=$(sed -n 's/^add_executable(\([A-Za-z0-9_-]*\) .*/\1/p' examples/CMakeLists.txt)
[ -n "$examples" ] || { echo "no example program found in examples/CMakeLists.txt" >&2; exit 1; }
examples+=" tavro-view"

if [ "${2:-}" != --on-display ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_BUILD_TESTS=ON -Wno-dev >/dev/null
  # shellcheck disable=SC2086  # one target per word
  cmake --build "$build" -j"$(nproc)" --target tavro_demo tavro_xclose $examples
  exec scripts/with-xvfb.sh "$0" "$build" --on-display
fi

logs=$build/valgrind-logs
mkdir -p "$logs"

# memcheck, to be followed by --log-file=FILE PROGRAM [ARGS...].
valgrind_memcheck=(valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite
  --errors-for-leak-kinds=definite --error-exitcode=99 --num-callers=30 --keep-debuginfo=yes
  --suppressions=scripts/valgrind.supp)

# verdict NAME STATUS: memcheck's summary of NAME; fails on a non-zero status.
verdict() {
  local name=$1 status=$2
  grep -E "ERROR SUMMARY|definitely lost|indirectly lost|suppressed:" "$logs/$name.log" | sed "s/^==[0-9]*==/$name:/"
  if [ "$status" -ne 0 ]; then
    echo "$name: exit status $status (99: memcheck found errors), log in $logs/$name.log" >&2
    exit 1
  fi
}

# memcheck NAME PROGRAM [ARGS...]: starts PROGRAM under memcheck in the background; sets
# $pid and $window once the program's window is on the screen.
memcheck() {
  local name=$1
  shift
  "${valgrind_memcheck[@]}" --log-file="$logs/$name.log" "$@" &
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
  verdict "$name" "$status"
}

# The demo: a left drag turns the model, a right drag pans it, a wheel notch, then the
# wireframe and lighting keys.
memcheck demo "$build/demo/tavro_demo"
xdotool mousemove --window "$window" 320 240 mousedown 1 mousemove --window "$window" 340 250 mouseup 1
xdotool mousedown 3 mousemove --window "$window" 300 230 mouseup 3 click 4
xdotool windowfocus --sync "$window" key w key l
close_and_check demo

# picture_session NAME PROGRAM [ARGS...]: a program that draws one picture and ends by
# itself, with no input; its status and memcheck's verdict are checked.
picture_session() {
  local name=$1 status=0
  shift
  "${valgrind_memcheck[@]}" --log-file="$logs/$name.log" "$@" || status=$?
  verdict "$name" "$status"
}

# example_session NAME: runs the example NAME under memcheck through a short session.
example_session() {
  local name=$1 program=$build/examples/$1
  [ "$name" = tavro-view ] && program=$build/tavro-view/tavro-view
  case $name in
    picture)  # draws its picture and ends; tavro-view -o likewise
      picture_session "$name" "$program" "$logs/pyramid.png"
      picture_session tavro-view-o "$build/tavro-view/tavro-view" -o "$logs/torus.png" examples/data/torus.obj
      return
      ;;
    labels)  # draws its labelled pyramid (FreeType's text) and ends
      picture_session "$name" "$program" "$logs/labels.png"
      return
      ;;
    event_loop)  # its 20 ms timer turns the model on its own; space pauses it
      memcheck "$name" "$program"
      sleep 2
      xdotool windowfocus --sync "$window" key space
      ;;
    points_and_lines)  # a drag over the point cloud, space for the axes, a wheel notch
      memcheck "$name" "$program"
      xdotool mousemove --window "$window" 320 240 mousedown 1 mousemove --window "$window" 350 260 mouseup 1
      xdotool windowfocus --sync "$window" key space
      xdotool mousedown 3 mousemove --window "$window" 300 230 mouseup 3 click 5
      xdotool windowfocus --sync "$window" key space
      ;;
    mesh_file)  # the shipped wave.ply read and shown; a drag and the wireframe key
      memcheck "$name" "$program"
      xdotool mousemove --window "$window" 320 240 mousedown 1 mousemove --window "$window" 340 260 mouseup 1
      xdotool windowfocus --sync "$window" key w
      ;;
    scene)  # three meshes of the scene; a drag, a pick, the wireframe and smooth shading
      memcheck "$name" "$program"
      xdotool mousemove --window "$window" 400 300 mousedown 1 mousemove --window "$window" 430 320 mouseup 1
      xdotool windowfocus --sync "$window" key i key w key s
      ;;
    tavro-view)  # a file read and shown; a drag, a wheel notch, wireframe and lighting
      memcheck "$name" "$program" examples/data/torus.obj
      xdotool mousemove --window "$window" 400 300 mousedown 1 mousemove --window "$window" 430 320 mouseup 1
      xdotool click 4
      xdotool windowfocus --sync "$window" key w key l
      ;;
    *)
      echo "no valgrind session for the example $name: add one to $0" >&2
      exit 1
      ;;
  esac
  close_and_check "$name"
}

for example in $examples; do example_session "$example"; done
