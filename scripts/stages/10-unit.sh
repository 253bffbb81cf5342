#!/usr/bin/env bash
# The default build with the test suite turned on (static library, warnings as errors)
# and its whole CTest suite on a virtual display.
set -euo pipefail
build=build/unit
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_BUILD_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
scripts/with-xvfb.sh ctest --test-dir "$build" --no-tests=error --timeout 120 --output-on-failure -j"$(nproc)"
