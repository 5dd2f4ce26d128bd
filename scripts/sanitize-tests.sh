#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into its own folder and
# runs the whole test suite there. Run before resolving work that touches the core.
#   scripts/sanitize-tests.sh [build folder]     (default: build-sanitize)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
jobs=${JOBS:-2}

# The compiler cache is used when there is one (its CCACHE_* settings come from the caller).
launcher=""
if command -v ccache >/dev/null 2>&1; then
    launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi

# shellcheck disable=SC2086 # the launcher options are separate words
# Warnings stay warnings here: GCC's flow analysis under the sanitizers reports "maybe
# uninitialized" where the normal build (which treats warnings as errors) sees none.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYALBUM_SANITIZE=ON \
    -DLYALBUM_WARNINGS_AS_ERRORS=OFF $launcher
cmake --build "$build" -j "$jobs"

# Every report is a failure; leaks are reported at the end of each test process. strndup is not
# checked: libxkbcommon-x11 (the X keyboard map, read when the Xvfb test opens its display) hands
# it a length past its string's end, which is within what strndup allows.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_strndup=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(pwd)/scripts/lsan-suppressions.txt}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600
