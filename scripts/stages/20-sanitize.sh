#!/usr/bin/env bash
# The library and the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer (any undefined behaviour stops the program), run on a
# virtual display. Leak reports that come from inside X11 are silenced by
# scripts/lsan.supp; leaks from our own code still fail the run.
# Usage: scripts/stages/20-sanitize.sh [BUILD-FOLDER]   (default build/sanitize)
set -euo pipefail
build=${1:-build/sanitize}
# No optimisation and line tables only (-g1): the instrumented build of the test suite
# compiles several times faster so, and the run's time goes to Mesa, which is not
# instrumented anyway. The instrumentation makes GCC warn falsely that values "may be
# used uninitialized" (in std::regex, for one): that warning is off here, and warnings
# are not errors in this build (the unit stage checks them).
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
flags+=" -Wno-maybe-uninitialized"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTAVRO_BUILD_TESTS=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF -Wno-dev \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$(nproc)"

# Leaks: SDL's shutdown closes the X display and Mesa then unloads its OpenGL driver, so
# a leak check at exit would list the driver's lifetime allocations with no module name
# to suppress them by. Every test program checks instead just before SDL shuts down
# (tests/support/leak_check.cpp); the check at exit is off. Programs that the tests run
# as child processes (the demo, the examples) are leak-checked by the valgrind stage.
#
# intercept_tls_get_addr=0: this GCC's sanitizer guesses where a library's dynamic
# thread-local block begins from 16 bytes before it, a glibc header that a block from
# malloc does not have; when such a block lies 16 bytes past a page boundary (a chance of
# ASLR: one or two test programs in a thousand here; Mesa's driver has such blocks), the leak check scans
# a range made of those garbage bytes and its tracer dies ("Tracer caught signal 11").
# Those blocks come from malloc, so the check still reaches them through glibc's own
# table of them; only the guess is off.
export ASAN_OPTIONS=detect_leaks=1:leak_check_at_exit=0:strict_string_checks=1:detect_stack_use_after_return=1
ASAN_OPTIONS+=:intercept_tls_get_addr=0
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One job more than cores: the test programs spend part of their time waiting on X.
scripts/with-xvfb.sh ctest --test-dir "$build" --no-tests=error --timeout 120 --output-on-failure -j"$(($(nproc) + 1))"
