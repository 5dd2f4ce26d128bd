#!/bin/sh
# Builds the fuzz targets with clang (the core instrumented too) into build-fuzz and runs each for
# the given seconds, one after the other on one job. New inputs are kept in build-fuzz/corpus-*;
# a crash leaves its input in build-fuzz/artifacts (keep it under fuzz/regressions/<target>/ once fixed).
#   scripts/fuzz.sh [seconds per target]      (default 600)
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-600}
./scripts/install-deps.sh fuzz
build=build-fuzz

launcher=""
if command -v ccache >/dev/null 2>&1; then
    launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086 # the launcher options are separate words
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYALBUM_FUZZ=ON \
    -DLYALBUM_TESTS=OFF -DLYALBUM_BENCH=OFF $launcher
cmake --build "$build" -j "${JOBS:-2}" --target fuzz_album_reader fuzz_settings_file fuzz_lrc_parser \
    fuzz_png_texts fuzz_photo_decode fuzz_song_tags fuzz_make_seeds

"$build/fuzz/fuzz_make_seeds" "$build/seeds-album"
mkdir -p "$build/corpus-album" "$build/corpus-settings" "$build/corpus-lrc" "$build/corpus-png" "$build/corpus-photo" "$build/corpus-tags" "$build/artifacts"

here=$(pwd)
run() {
    target=$1
    shift
    # -jobs=1 runs the fuzzer as one child that logs to fuzz-0.log in the current folder.
    (cd "$build" && rm -f fuzz-0.log &&
        "./fuzz/$target" -jobs=1 -workers=1 -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="$here/$build/artifacts/$target-" "$@" >/dev/null 2>&1 || true)
    mv "$build/fuzz-0.log" "$build/$target.log"
    grep -E "INITED|DONE|ERROR|SUMMARY|cov:" "$build/$target.log" | tail -3
}
# The inputs that once failed, per target (nothing when its folder is empty).
regressions() {
    [ -n "$(ls -A "fuzz/regressions/$1" 2>/dev/null)" ] && echo "$here/fuzz/regressions/$1"
    return 0
}
# shellcheck disable=SC2046 # no regressions folder when it is empty
run fuzz_album_reader -dict="$here/fuzz/album.dict" -max_len=4096 \
    "$here/$build/corpus-album" "$here/fuzz/corpus-album" "$here/$build/seeds-album" $(regressions album)
run fuzz_settings_file -dict="$here/fuzz/settings.dict" -max_len=2048 \
    "$here/$build/corpus-settings" "$here/fuzz/corpus-settings" $(regressions settings)
run fuzz_lrc_parser -dict="$here/fuzz/lrc.dict" -max_len=4096 \
    "$here/$build/corpus-lrc" "$here/fuzz/corpus-lrc" $(regressions lrc)
run fuzz_png_texts -dict="$here/fuzz/png.dict" -max_len=4096 \
    "$here/$build/corpus-png" "$here/fuzz/corpus-png" $(regressions png)
LSAN_OPTIONS="suppressions=$here/fuzz/photo.lsan"
export LSAN_OPTIONS
run fuzz_photo_decode -max_len=8192 -rss_limit_mb=2048 \
    "$here/$build/corpus-photo" "$here/fuzz/corpus-photo" $(regressions photo)
run fuzz_song_tags -dict="$here/fuzz/tags.dict" -max_len=4096 \
    "$here/$build/corpus-tags" "$here/fuzz/corpus-tags" $(regressions tags)
