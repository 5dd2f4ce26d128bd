#!/usr/bin/env bash
# Album benchmarks, each against a reference measured in the same run:
#   make of 20 files of 10 MB      vs  cat of the same files into one file
#   extract-all of that album      vs  cp of the same files into a folder
#   list of 1,000 and 5,000 members (time and how it grows)
#   peak memory of making an album of one 1 GB file
# Usage: bench/album.sh [BUILD_DIR]   (default ./build). Files are kept in bench/out/album/.
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$bench_dir/out/album"
cli="$build_dir/src/cli/lyalbum-cli"
[[ -x "$cli" ]] || { echo "album.sh: build lyalbum-cli first ($cli)" >&2; exit 1; }
mkdir -p "$work"

# mean seconds of a hyperfine run, from its CSV export
mean() { awk -F, 'NR == 2 { print $2 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# 20 files of 10 MB of random bytes
src="$work/src"
mkdir -p "$src"
for i in $(seq -w 1 20); do
  [[ -s "$src/file$i.bin" ]] || head -c 10485760 /dev/urandom >"$src/file$i.bin"
done
files=("$src"/file*.bin)

hyperfine -N --warmup 1 --runs 7 --export-csv "$work/make.csv" \
  "$cli make -o $work/bench.alb ${files[*]}" >/dev/null
hyperfine --warmup 1 --runs 7 --export-csv "$work/cat.csv" \
  "cat ${files[*]} > $work/cat.out" >/dev/null
# The album is flushed to the disk before it replaces an older one; cat is not. The second
# reference does the same flush.
hyperfine --warmup 1 --runs 7 --export-csv "$work/catsync.csv" \
  "cat ${files[*]} > $work/cat.out && sync $work/cat.out" >/dev/null
make_s=$(mean "$work/make.csv"); cat_s=$(mean "$work/cat.csv"); catsync_s=$(mean "$work/catsync.csv")
echo "make 20×10 MB:        lyalbum-cli ${make_s} s, cat ${cat_s} s, ratio $(ratio "$make_s" "$cat_s") (target ≤ 1.3); cat + sync ${catsync_s} s, ratio $(ratio "$make_s" "$catsync_s")"

rm -rf "$work/extract" "$work/cp"
hyperfine -N --warmup 1 --runs 7 --export-csv "$work/extract.csv" \
  "$cli extract $work/bench.alb $work/extract" >/dev/null
hyperfine --warmup 1 --runs 7 --export-csv "$work/cp.csv" --prepare "mkdir -p $work/cp" \
  "cp ${files[*]} $work/cp/" >/dev/null
ext_s=$(mean "$work/extract.csv"); cp_s=$(mean "$work/cp.csv")
echo "extract-all 20×10 MB: lyalbum-cli ${ext_s} s, cp ${cp_s} s, ratio $(ratio "$ext_s" "$cp_s") (target ≤ 1.3)"

# The same files in a password album, against the plain album of the same files
printf 'bench password\n' >"$work/pw.txt"
hyperfine --warmup 1 --runs 5 --export-csv "$work/make-pw.csv" \
  "$cli make -o $work/bench-pw.alb --password-stdin ${files[*]} < $work/pw.txt" >/dev/null
hyperfine -N --warmup 1 --runs 5 --export-csv "$work/make-plain.csv" \
  "$cli make -o $work/bench.alb ${files[*]}" >/dev/null
mp=$(mean "$work/make-pw.csv"); mq=$(mean "$work/make-plain.csv")
echo "make 200 MB with a password:        ${mp} s, plain ${mq} s, ratio $(ratio "$mp" "$mq") (target ≤ 1.5)"
rm -rf "$work/extract-pw" "$work/extract"
hyperfine --warmup 1 --runs 5 --export-csv "$work/extract-pw.csv" \
  "$cli extract --password-stdin $work/bench-pw.alb $work/extract-pw < $work/pw.txt" >/dev/null
hyperfine -N --warmup 1 --runs 5 --export-csv "$work/extract-plain.csv" \
  "$cli extract $work/bench.alb $work/extract" >/dev/null
ep=$(mean "$work/extract-pw.csv"); eq=$(mean "$work/extract-plain.csv")
echo "extract-all 200 MB with a password: ${ep} s, plain ${eq} s, ratio $(ratio "$ep" "$eq") (target ≤ 1.5)"
"$cli" make -o "$work/small-pw.alb" --password-stdin "${files[0]}" <"$work/pw.txt" >/dev/null
"$cli" make -o "$work/small.alb" "${files[0]}" >/dev/null
hyperfine --warmup 1 --runs 10 --export-csv "$work/unlock.csv" \
  "$cli list --password-stdin $work/small-pw.alb < $work/pw.txt" >/dev/null
hyperfine -N --warmup 1 --runs 10 --export-csv "$work/nolock.csv" "$cli list $work/small.alb" >/dev/null
u=$(mean "$work/unlock.csv"); v=$(mean "$work/nolock.csv")
echo "unlock (Argon2id, 3 passes, 128 MiB): list with password ${u} s, without ${v} s: unlocking takes $(awk -v a="$u" -v b="$v" 'BEGIN{printf "%.3f", a-b}') s"
rm -rf "$work/extract-pw" "$work/extract" "$work/bench-pw.alb" "$work/small-pw.alb" "$work/small.alb"

# Albums of many small members
for n in 1000 5000; do
  album="$work/list$n.alb"
  if [[ ! -s "$album" ]]; then
    many="$work/many$n"
    mkdir -p "$many"
    for i in $(seq 1 "$n"); do printf 'member %d' "$i" >"$many/照片_$i.jpg"; done
    "$cli" make -o "$album" "$many"/* >/dev/null
    rm -rf "$many"
  fi
  hyperfine -N --warmup 2 --runs 10 --export-csv "$work/list$n.csv" "$cli list $album" >/dev/null
done
l1=$(mean "$work/list1000.csv"); l5=$(mean "$work/list5000.csv")
echo "list 1,000 members:   ${l1} s; 5,000 members: ${l5} s (target < 0.2 s); 5,000/1,000 = $(ratio "$l5" "$l1")"
hyperfine -N --warmup 2 --runs 10 --export-csv "$work/start.csv" "$cli --help" >/dev/null
s=$(mean "$work/start.csv")
echo "  (process start alone: ${s} s; list time above it: 1,000 $(awk -v a="$l1" -v b="$s" 'BEGIN{printf "%.4f", a-b}') s, 5,000 $(awk -v a="$l5" -v b="$s" 'BEGIN{printf "%.4f", a-b}') s)"

# Peak memory while making an album of one 1 GB file
big="$work/big.bin"
[[ -s "$big" ]] || head -c 1073741824 /dev/zero | tr '\0' 'x' >"$big"
/usr/bin/time -f '%M' -o "$work/rss.txt" "$cli" make -o "$work/big.alb" "$big" >/dev/null
echo "make of one 1 GB file: peak resident $(( $(cat "$work/rss.txt") / 1024 )) MB (target < 64 MB)"
rm -f "$work/big.alb" "$work/bench.alb" "$work/cat.out"
rm -rf "$work/extract" "$work/cp"
