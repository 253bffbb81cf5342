#!/usr/bin/env bash
# Builds the benchmarks and runs each once at its smallest size, so that they keep working.
# No figure is checked: timing belongs to scripts/bench.sh, not to a test. The stage fails
# if the program fails or a benchmark reports an error.
set -euo pipefail
build=build/bench-smoke
# The picture with no display is drawn by a copy of sdl12-compat, in place of classic SDL 1.2.
TAVRO_BENCH_SDL12_COMPAT=$(scripts/sdl12-compat-unpack.sh build/sdl12-compat)
export TAVRO_BENCH_SDL12_COMPAT
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRO_BUILD_BENCH=ON -DTAVRO_BUILD_DEMO=ON \
  -DTAVRO_BUILD_TESTS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tavro_bench
table=$(scripts/with-xvfb.sh "$build/bench/tavro_bench" --smoke)
echo "$table"
if grep -q "| failed:" <<<"$table"; then
  echo "a benchmark failed" >&2
  exit 1
fi
