#!/usr/bin/env bash
# Fuzzes mesh ingestion and drawing for a bounded time (libFuzzer, clang, AddressSanitizer
# and UndefinedBehaviorSanitizer) on a virtual display, starting from the seeds in
# fuzz/corpus. New inputs go to the build folder, not to the repository; a crashing input
# is saved there as crash-* and fails the stage.
# Usage: scripts/stages/50-fuzz.sh [BUILD-FOLDER] [SECONDS]   (default build/fuzz, 60)
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-60}
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -Wno-dev >/dev/null
cmake --build "$build" -j"$(nproc)"

mkdir -p "$build/corpus"
# The check for leaks at exit runs before SDL shuts down (tests/support/leak_check.cpp);
# the sanitizer's own, after the OpenGL driver is unloaded, is off.
export ASAN_OPTIONS=leak_check_at_exit=0
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
scripts/with-xvfb.sh "$build/tavro_fuzz_mesh" -max_total_time="$seconds" -max_len=512 -timeout=20 \
  -print_final_stats=1 -artifact_prefix="$build/" "$build/corpus" fuzz/corpus
