#!/usr/bin/env bash
# Builds the library and runs the cube-chain demo, or one of the example programs.
#
# Usage: scripts/demo.sh [PROGRAM [ARGS...]]   (PROGRAM: an example program in examples/,
#        or tavro-view)
#
# With a display (DISPLAY set) the program opens its window there; close the window to
# end it. Without one, it runs on a virtual display instead: the demo is taken through a
# short tour (pan, roll, turn the view, turn, wireframe with w, lighting with l, wheel)
# and saves a picture after each step with its key p; of an example only a screenshot of
# its first picture is taken. The pictures are saved in build/demo-tour/ and listed, then
# the window is closed and the program's exit status checked.
set -euo pipefail
cd "$(dirname "$0")/.."

target=tavro_demo
program=build/demo/demo/tavro_demo
if [ $# -gt 0 ]; then
  target=$1
  program=build/demo/examples/$1
  [ "$target" = tavro-view ] && program=build/demo/tavro-view/tavro-view
  shift
fi

scripts/install-deps.sh
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_BUILD_TESTS=ON >/dev/null
if [ -n "${DISPLAY:-}" ]; then
  cmake --build build/demo -j"$(nproc)" --target "$target"
  exec "$program" "$@"
fi

cmake --build build/demo -j"$(nproc)" --target "$target" tavro_xclose
tour=()
[ "$target" = tavro_demo ] || tour=(--start-only)
echo "No display: running $target on a virtual display and taking screenshots."
out=build/demo-tour
status=0
scripts/with-xvfb.sh scripts/tour.sh "${tour[@]}" build/demo/tests/tavro_xclose "$out" "$program" "$@" ||
  status=$?
echo "Pictures: $(pwd)/$out/"
if [ "$status" -ne 0 ]; then
  echo "error: $target ended with status $status" >&2
  exit 1
fi
echo "$target closed normally (exit status 0)."
