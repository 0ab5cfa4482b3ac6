#!/usr/bin/env bash
# Adding one large file (copy + verify) side by side with what a user would
# otherwise type: cp --preserve=timestamps followed by cmp. Prints the ratio of
# the best wall times and the peak memory of the add for two file sizes (it
# must not grow with the file).
# usage: bench/add_file/run.sh BUILD_DIR [MIB]   (MIB defaults to 256)
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [MIB]}"
mib="${2:-256}"
briefcase="$build/tools/briefcase/briefcase"
[[ -x "$briefcase" ]] || { echo "add_file: $briefcase is not built" >&2; exit 1; }
timer=/usr/bin/time
[[ -x "$timer" ]] || { echo "add_file: GNU time is needed (Debian package time)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/office" "$work/stick" "$work/cp"
export KWDLL_DRIVES="C=$work/office;A=$work/stick"
head -c $((mib << 20)) /dev/urandom >"$work/office/BIG.BIN"
head -c $((16 << 20)) /dev/urandom >"$work/office/SMALL.BIN"

now() { date +%s.%N; }
runs=5
best_ours="" best_theirs=""
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/stick/BRIEFCAS" "$work/cp/BIG.BIN"
  sync
  t0=$(now)
  "$briefcase" add 'A:\BRIEFCAS' 'C:\BIG.BIN' >/dev/null
  t1=$(now)
  cp --preserve=timestamps "$work/office/BIG.BIN" "$work/cp/BIG.BIN"
  cmp "$work/office/BIG.BIN" "$work/cp/BIG.BIN"
  t2=$(now)
  ours=$(echo "$t1 - $t0" | bc -l)
  theirs=$(echo "$t2 - $t1" | bc -l)
  if [[ -z "$best_ours" ]] || (($(echo "$ours < $best_ours" | bc -l))); then best_ours=$ours; fi
  if [[ -z "$best_theirs" ]] || (($(echo "$theirs < $best_theirs" | bc -l))); then best_theirs=$theirs; fi
done
cmp "$work/office/BIG.BIN" "$work/stick/BRIEFCAS/C/BIG.BIN"

peak() {  # peak resident KiB of one forced add of C:\$1
  "$timer" -f '%M' -o "$work/rss" "$briefcase" add --force 'A:\BRIEFCAS' "C:\\$1" >/dev/null
  cat "$work/rss"
}
rss_big=$(peak BIG.BIN)
rss_small=$(peak SMALL.BIN)

printf 'add one %d MiB file (copy + verify), best of %d runs\n' "$mib" "$runs"
printf '  briefcase add:                    %.3f s\n' "$best_ours"
printf '  cp --preserve=timestamps + cmp:   %.3f s\n' "$best_theirs"
printf '  ratio (ours / theirs):            %.2f   (target <= 1.0)\n' \
  "$(echo "$best_ours / $best_theirs" | bc -l)"
printf '  peak memory of the add:           %d KiB for %d MiB, %d KiB for 16 MiB\n' \
  "$rss_big" "$mib" "$rss_small"
