#!/usr/bin/env bash
# Builds the library and the demo, then runs the demo in a window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/demo -j"$(nproc)" --target tavro_demo
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: running the demo on a virtual display for a few seconds."
  exec scripts/with-xvfb.sh timeout 3 build/demo/demo/tavro_demo || true
fi
exec build/demo/demo/tavro_demo
