#!/usr/bin/env bash
# Album benchmarks, each against a reference measured in the same run:
#   make of 20 files of 10 MB      vs  cat of the same files into one file
#   extract-all of that album      vs  cp of the same files into a folder
#   extract-all of that album      vs  7z x of a stored 7z archive of the same files, and 7z x + sync
#   list of 1,000 and 5,000 members (time and how it grows)
#   list of 100,000 members        vs  unzip -l of a stored zip archive of files of the same names
#   peak memory of making an album of one 1 GB file
# Usage: bench/album.sh [BUILD_DIR] [PART...]   (default ./build, every part). PART is one of make,
# extract, password, list, versus, memory; versus is the two comparisons with 7z and unzip (they
# need p7zip-full and unzip, and are passed over without them). Files are kept in bench/out/album/.
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
shift || true
parts=${*:-make extract password list versus memory}
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$bench_dir/out/album"
cli="$build_dir/src/cli/lyalbum-cli"
make_album="$build_dir/bench/list_album"
[[ -x "$cli" ]] || { echo "album.sh: build lyalbum-cli first ($cli)" >&2; exit 1; }
mkdir -p "$work"

# mean seconds of a hyperfine run, from its CSV export
mean() { awk -F, 'NR == 2 { print $2 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
wanted() { [[ " $parts " == *" $1 "* ]]; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Alternated runs: RUNS rounds of each COMMAND after its PREPARE (not timed), one after the other,
# so that a machine shared with other work weighs on all of them alike. Prints, per command, the
# median seconds and the median ratio of its round's time to the first command's.
#   alternate RUNS PREPARE1 COMMAND1 PREPARE2 COMMAND2 ...
alternate() {
  local runs=$1 round i start
  shift
  local -a prepare=() command=()
  while (($#)); do prepare+=("$1"); command+=("$2"); shift 2; done
  local times="$work/alternate.txt"
  : >"$times"
  for ((round = 0; round < runs; round++)); do
    local line=""
    for i in "${!command[@]}"; do
      eval "${prepare[$i]}" >/dev/null 2>&1
      start=$EPOCHREALTIME
      eval "${command[$i]}" >/dev/null 2>&1
      line+="$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f ", b - a }')"
    done
    echo "$line" >>"$times"
  done
  for i in "${!command[@]}"; do
    echo "$(awk -v c=$((i + 1)) '{ print $c }' "$times" | median) $(awk -v c=$((i + 1)) '{ print $c / $1 }' "$times" | median)"
  done
}

# 20 files of 10 MB of random bytes, and the album of them
src="$work/src"
mkdir -p "$src"
for i in $(seq -w 1 20); do
  [[ -s "$src/file$i.bin" ]] || head -c 10485760 /dev/urandom >"$src/file$i.bin"
done
files=("$src"/file*.bin)
[[ -s "$work/bench.alb" ]] || "$cli" make -o "$work/bench.alb" "${files[@]}" >/dev/null

if wanted make; then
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
fi

if wanted extract; then
rm -rf "$work/extract" "$work/cp"
hyperfine -N --warmup 1 --runs 7 --export-csv "$work/extract.csv" \
  "$cli extract $work/bench.alb $work/extract" >/dev/null
hyperfine --warmup 1 --runs 7 --export-csv "$work/cp.csv" --prepare "mkdir -p $work/cp" \
  "cp ${files[*]} $work/cp/" >/dev/null
ext_s=$(mean "$work/extract.csv"); cp_s=$(mean "$work/cp.csv")
echo "extract-all 20×10 MB: lyalbum-cli ${ext_s} s, cp ${cp_s} s, ratio $(ratio "$ext_s" "$cp_s") (target ≤ 1.3)"
fi

if wanted password; then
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
fi

# Albums of many small members
if wanted list; then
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
fi

# Against the usual archivers, each archive storing the same files uncompressed
if wanted versus; then
if command -v 7z >/dev/null; then
  # 2,000 photo-sized files of 64 KB: here one flush per member would cost most
  small="$work/small"
  if [[ ! -s "$work/small.alb" ]]; then
    mkdir -p "$small"
    for i in $(seq 1 2000); do head -c 65536 /dev/urandom >"$small/照片_$i.jpg"; done
    "$cli" make -o "$work/small.alb" "$small"/* >/dev/null
    rm -f "$work/small.7z"
  fi
  [[ -s "$work/small.7z" ]] || (cd "$small" && 7z a -mx0 -bd "$work/small.7z" . >/dev/null)
  [[ -s "$work/bench.7z" ]] || 7z a -mx0 -bd "$work/bench.7z" "${files[@]}" >/dev/null
  for what in "bench 20×10 MB" "small 2,000×64 KB"; do
    name=${what%% *}
    # Every run starts with nothing left to write back: one's unwritten files are not another's bill.
    mapfile -t rows < <(alternate 7 \
      "rm -rf $work/extract; sync" "$cli extract $work/$name.alb $work/extract" \
      "rm -rf $work/7z; sync" "7z x -y -bd -o$work/7z $work/$name.7z" \
      "rm -rf $work/7z; sync" "7z x -y -bd -o$work/7z $work/$name.7z && sync")
    read -r ext_s _ <<<"${rows[0]}"
    read -r z_s z_r <<<"${rows[1]}"
    read -r zs_s zs_r <<<"${rows[2]}"
    printf 'extract-all %s lyalbum-cli %s s, 7z x %s s, ratio %s; 7z x + sync %s s, ratio %s (target ≤ 1.1)\n' \
      "${what#* }:" "$ext_s" "$z_s" "$(ratio 1 "$z_r")" "$zs_s" "$(ratio 1 "$zs_r")"
  done
  rm -rf "$work/extract" "$work/7z"
else
  echo "extract-all against 7z x: passed over (no 7z; install p7zip-full)"
fi
if command -v unzip >/dev/null && command -v zip >/dev/null && [[ -x "$make_album" ]]; then
  n=100000
  [[ -s "$work/named$n.alb" ]] || "$make_album" --named "$work/named$n.alb" $n
  if [[ ! -s "$work/named$n.zip" ]]; then
    many="$work/named$n"
    mkdir -p "$many"
    (cd "$many" && for ((i = 1; i <= n; i++)); do : >"照片_$i.jpg"; done &&
      for ((i = 1; i <= n; i++)); do echo "照片_$i.jpg"; done | zip -q -0 -@ "$work/named$n.zip")
    rm -rf "$many"
  fi
  mapfile -t rows < <(alternate 11 : "$cli list $work/named$n.alb" : "unzip -l $work/named$n.zip")
  read -r l_s _ <<<"${rows[0]}"
  read -r u_s u_r <<<"${rows[1]}"
  echo "list 100,000 members: lyalbum-cli ${l_s} s, unzip -l ${u_s} s, ratio $(ratio 1 "$u_r") (target ≤ 0.8)"
else
  echo "list against unzip -l: passed over (needs zip, unzip and $make_album)"
fi
fi

# Peak memory while making an album of one 1 GB file
if wanted memory; then
big="$work/big.bin"
[[ -s "$big" ]] || head -c 1073741824 /dev/zero | tr '\0' 'x' >"$big"
/usr/bin/time -f '%M' -o "$work/rss.txt" "$cli" make -o "$work/big.alb" "$big" >/dev/null
echo "make of one 1 GB file: peak resident $(( $(cat "$work/rss.txt") / 1024 )) MB (target < 64 MB)"
rm -f "$work/big.alb"
fi
rm -f "$work/cat.out"
rm -rf "$work/extract" "$work/cp"
