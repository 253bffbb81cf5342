#!/usr/bin/env bash
# Fuzzes for a bounded time (libFuzzer, clang, AddressSanitizer and
# UndefinedBehaviorSanitizer): mesh ingestion and drawing on a virtual display, from the
# seeds in fuzz/corpus, then the mesh viewer's file readers, from the small files in
# fuzz/corpus_files. New inputs go to the build folder, not to the repository; a crashing
# input is saved there as crash-* (oom-*, timeout-*, ...) and fails the stage.
# Usage: scripts/stages/50-fuzz.sh [BUILD-FOLDER] [SECONDS] [READER-SECONDS]
#   (default build/fuzz, 60, 45)
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-60}
reader_seconds=${3:-45}
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -Wno-dev >/dev/null
cmake --build "$build" -j"$(nproc)"

mkdir -p "$build/corpus" "$build/corpus_files"
# The check for leaks at exit runs before SDL shuts down (tests/support/leak_check.cpp);
# the sanitizer's own, after the OpenGL driver is unloaded, is off. Dynamic thread-local
# blocks are not guessed at (see scripts/stages/20-sanitize.sh).
ASAN_OPTIONS=leak_check_at_exit=0:intercept_tls_get_addr=0 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" \
  scripts/with-xvfb.sh "$build/tavro_fuzz_mesh" -max_total_time="$seconds" -max_len=512 -timeout=20 \
  -print_final_stats=1 -artifact_prefix="$build/" "$build/corpus" fuzz/corpus

# The readers need no display and keep the sanitizer's own leak check. A file of at most
# 4 kB may hold no more than a few megabytes of mesh: a larger allocation is a failure.
"$build/tavro_fuzz_mesh_file" -max_total_time="$reader_seconds" -max_len=4096 -timeout=10 \
  -malloc_limit_mb=64 -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$build/reader-" \
  "$build/corpus_files" fuzz/corpus_files
