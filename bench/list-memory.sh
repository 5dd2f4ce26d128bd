#!/usr/bin/env bash
# Peak memory and time of reading a huge list record: `list` and `verify` of albums of 0 and
# 2,000,000 empty members (a plain album: the record is about 67 MB), and of 200,000 sealed ones
# with a password. The reference is the record's own size and the start-up's peak: what is held
# beyond both is given per member.
# Usage: bench/list-memory.sh [BUILD_DIR]   (default ./build). Albums are kept in bench/out/list-memory/.
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$bench_dir/out/list-memory"
cli="$build_dir/src/cli/lyalbum-cli"
make_album="$build_dir/bench/list_album"
for p in "$cli" "$make_album"; do
  [[ -x "$p" ]] || { echo "list-memory.sh: build it first ($p)" >&2; exit 1; }
done
mkdir -p "$work"
printf 'bench password\n' >"$work/pw.txt"

album_of() { # COUNT [PASSWORD]: the album's path, made once
  local album="$work/members$1${2:+-pw}.alb"
  [[ -s "$album" ]] || "$make_album" "$album" "$@"
  echo "$album"
}

# peak resident KB and seconds of one run, output discarded
measure() {
  /usr/bin/time -f '%M %e' -o "$work/time.txt" "$@" >/dev/null
  cat "$work/time.txt"
}

# the list record's size: from Z (the trailer's last 20 digits) to the trailer
record_size() {
  local size z
  size=$(stat -c %s "$1")
  z=$(tail -c 20 "$1")
  echo $((size - 24 - (10#$z - 1)))
}

report() { # LABEL COUNT ALBUM COMMAND...
  local label=$1 count=$2 album=$3
  shift 3
  read -r kb seconds < <(measure "$@")
  if ((count > 0)); then
    awk -v l="$label" -v kb="$kb" -v s="$seconds" -v n="$count" -v base="$base_kb" -v size="$(record_size "$album")" 'BEGIN {
      printf "%-34s peak %4d MB in %5.2f s; record %d MB; beyond start-up and record: %.1f bytes per member\n",
             l, kb / 1024, s, size / 1048576, (kb - base) * 1024 / n - size / n
    }'
  else
    base_kb=$kb
    awk -v l="$label" -v kb="$kb" -v s="$seconds" 'BEGIN { printf "%-34s peak %4d MB in %5.2f s\n", l, kb / 1024, s }'
  fi
}

empty=$(album_of 0)
report "list, 0 members" 0 "$empty" "$cli" list "$empty"
big=$(album_of 2000000)
report "list, 2,000,000 members" 2000000 "$big" "$cli" list "$big"
report "verify, 2,000,000 members" 2000000 "$big" "$cli" verify "$big"
sealed=$(album_of 200000 'bench password')
report "list --password-stdin, 200,000" 200000 "$sealed" sh -c "'$cli' list --password-stdin '$sealed' < '$work/pw.txt'"
report "verify --password-stdin, 200,000" 200000 "$sealed" sh -c "'$cli' verify --password-stdin '$sealed' < '$work/pw.txt'"
