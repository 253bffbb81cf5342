#!/usr/bin/env bash
# The benchmarks: builds them (Release) and runs them on a virtual display, prints one
# table with every figure next to its floor measured in the same run, and writes the table
# with the machine and the date to docs/performance.md. Takes about five minutes.
# Usage: [TAVRO_BENCH_PEER=f3d] scripts/bench.sh [Google Benchmark flags, e.g. --benchmark_filter=ingest]
#   (with flags the table is printed but docs/performance.md is left as it is)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# The peer row: TAVRO_BENCH_PEER=f3d runs Debian's f3d (a general mesh viewer) beside
# tavro-view on the same file; it is installed here when missing (as root).
if [ "${TAVRO_BENCH_PEER:-}" = f3d ] && ! command -v f3d >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends f3d >/dev/null
fi
build=build/bench
# The picture with no display is drawn by a copy of sdl12-compat, in place of classic SDL 1.2.
TAVRO_BENCH_SDL12_COMPAT=$(scripts/sdl12-compat-unpack.sh build/sdl12-compat)
export TAVRO_BENCH_SDL12_COMPAT
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRO_BUILD_BENCH=ON -DTAVRO_BUILD_DEMO=ON \
  -DTAVRO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tavro_bench

echo "Running the benchmarks (progress on stderr, the table at the end)..." >&2
table=$(scripts/with-xvfb.sh "$build/bench/tavro_bench" "$@")
echo "$table"
[ $# -eq 0 ] || exit 0

machine="$(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(nproc) cores"
load=$(cut -d' ' -f1-3 /proc/loadavg)  # other jobs running at the end of the run
{
  echo "# Performance"
  echo
  echo "Written by \`scripts/bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')."
  echo "Machine: $machine; Xvfb with Mesa llvmpipe (no GPU); load average $load at the end."
  echo
  echo "$table"
  echo
  cat bench/performance-notes.md
} >docs/performance.md
echo "Wrote docs/performance.md" >&2
