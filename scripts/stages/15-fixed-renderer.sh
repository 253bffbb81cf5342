#!/usr/bin/env bash
# The whole CTest suite of the unit stage's build again, on the fixed-function renderer
# (TAVRO_RENDERER=fixed): where the GL has GLSL the shader renderer draws the meshes of
# the scene, so this is the run that checks them on the other renderer, as a GL without
# GLSL would draw them.
set -euo pipefail
build=build/unit
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_BUILD_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
TAVRO_RENDERER=fixed scripts/with-xvfb.sh ctest --test-dir "$build" --no-tests=error --timeout 120 --output-on-failure -j"$(nproc)"
