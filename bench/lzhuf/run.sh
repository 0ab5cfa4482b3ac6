#!/usr/bin/env bash
# LZHUF side by side: extraction against lhasa on the same data as -lh1-, and
# packing against the -lh1- encoder of libjlha-java and gzip -6.
# usage: bench/lzhuf/run.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR}"
here="$(cd "$(dirname "$0")" && pwd)"
tool="$build/bench/lzhuf/lzhuf_bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# 32 MiB of ordinary data: C headers, English text, a program.
data="$work/data.bin"
# head closes its pipes early on purpose.
set +o pipefail
{
  find /usr/include -name '*.h' -type f -print0 | sort -z | xargs -0 cat 2>/dev/null | head -c $((20 << 20))
  find /usr/share/doc -name '*.txt' -o -name 'copyright' -type f 2>/dev/null | sort | head -3000 |
    xargs cat 2>/dev/null | head -c $((6 << 20))
  cat "$(command -v cmake)" /usr/bin/* 2>/dev/null | head -c $((6 << 20))
} >"$data"
set -o pipefail
truncate -s $((32 << 20)) "$data"
size=$(stat -c %s "$data")

now() { date +%s.%N; }
secs() { echo "$2 - $1" | bc -l; }
best_of() {  # best_of N command...: fastest wall time of N runs
  local n=$1 best=""; shift
  for ((i = 0; i < n; i++)); do
    local t0 t1 t; t0=$(now); "$@" >/dev/null 2>&1; t1=$(now); t=$(secs "$t0" "$t1")
    if [[ -z "$best" ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
  done
  echo "$best"
}
faster() { if [[ -z "$1" ]] || (($(echo "$2 < $1" | bc -l))); then echo "$2"; else echo "$1"; fi; }

echo "data: $size bytes"
t_pack=$(best_of 1 "$tool" --pack "$data" "$work/ours.lzf")
"$tool" --unpack "$work/ours.lzf" "$work/ours.out"
cmp "$data" "$work/ours.out"
ours=$(stat -c %s "$work/ours.lzf")

t_gzip=$(best_of 1 sh -c "gzip -6 -c '$data' > '$work/data.gz'")
gz=$(stat -c %s "$work/data.gz")

have_java=0
if command -v java >/dev/null && [[ -f /usr/share/java/jlha.jar ]] && command -v javac >/dev/null; then
  javac -d "$work" -cp /usr/share/java/jlha.jar "$here/Lh1Pack.java" && have_java=1
fi
if ((have_java)); then
  cp "$data" "$work/data"
  t_jlha=$(best_of 1 java -cp "/usr/share/java/jlha.jar:$work" Lh1Pack lzh "$work/data" "$work/data.lzh")
  lh1=$(($(stat -c %s "$work/data.lzh")))
  mkdir -p "$work/x"
  (cd "$work/x" && lhasa xfq ../data.lzh)
  cmp "$data" "$work/x/data"
fi

# Extraction: ours and lhasa alternate, best of 5 each, so that the load of a
# shared machine, which changes from second to second, hits both alike.
t_unpack="" t_lhasa=""
for ((round = 0; round < 5; round++)); do
  t_unpack=$(faster "$t_unpack" "$(best_of 1 "$tool" --unpack "$work/ours.lzf" "$work/ours.out")")
  if ((have_java)); then
    t_lhasa=$(faster "$t_lhasa" "$(best_of 1 sh -c "cd '$work/x' && lhasa xfq ../data.lzh")")
  fi
done

mbs() { echo "scale=1; $size / $1 / 1048576" | bc -l; }
printf '%-34s %8s %10s %8s\n' "" "seconds" "MiB/s" "size"
printf '%-34s %8.3f %10s %7.1f%%\n' "ours: pack" "$t_pack" "$(mbs "$t_pack")" "$(echo "100*$ours/$size" | bc -l)"
printf '%-34s %8.3f %10s\n' "ours: unpack (resumable, 8K blocks)" "$t_unpack" "$(mbs "$t_unpack")"
printf '%-34s %8.3f %10s %7.1f%%\n' "gzip -6" "$t_gzip" "$(mbs "$t_gzip")" "$(echo "100*$gz/$size" | bc -l)"
if ((have_java)); then
  printf '%-34s %8.3f %10s %7.1f%%\n' "jlha -lh1- pack (.lzh)" "$t_jlha" "$(mbs "$t_jlha")" "$(echo "100*$lh1/$size" | bc -l)"
  printf '%-34s %8.3f %10s\n' "lhasa -lh1- extract" "$t_lhasa" "$(mbs "$t_lhasa")"
  echo "ratios:"
  printf '  extraction throughput, ours / lhasa:   %.2fx (target >= 2.0)\n' "$(echo "$t_lhasa / $t_unpack" | bc -l)"
  printf '  packed size, ours / -lh1-:             %.3f (target <= 0.95)\n' "$(echo "$ours / $lh1" | bc -l)"
  printf '  pack time, ours / jlha:                %.2f\n' "$(echo "$t_pack / $t_jlha" | bc -l)"
fi
printf '  pack time, ours / gzip -6:             %.2f\n' "$(echo "$t_pack / $t_gzip" | bc -l)"
printf '  packed size, ours / gzip -6:           %.3f\n' "$(echo "$ours / $gz" | bc -l)"
LZHUF_BENCH_DATA="$data" "$tool" --benchmark_filter=BM_Decode
