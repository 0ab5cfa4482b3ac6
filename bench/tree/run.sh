#!/usr/bin/env bash
# Whole-tree operations side by side with the tools a user would otherwise use,
# in one run, printing ratios (ours / theirs; below 1.0 means we are faster):
#   add-tree of 20,000 small files in 500 directories  vs  cp -rp + diff -r, rsync -rt
#   count of a briefcase of 100,000 files               vs  find -type f | wc -l
#   status (changed + missing) of 20,000 files          vs  rsync -rtn --itemize-changes
# Each figure is the best of RUNS runs (default 3) on a warm page cache.
# With a second build directory, that build's briefcase is timed on the same
# trees in the same run and reported beside ours (before/after a change).
# Usage: bench/tree/run.sh BUILD_DIR [BASELINE_BUILD_DIR]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [BASELINE_BUILD_DIR]}"
briefcase="$build/tools/briefcase/briefcase"
[[ -x "$briefcase" ]] || { echo "bench/tree: $briefcase is not built" >&2; exit 1; }
baseline=""
if [[ -n "${2:-}" ]]; then
  baseline="$2/tools/briefcase/briefcase"
  [[ -x "$baseline" ]] || { echo "bench/tree: $baseline is not built" >&2; exit 1; }
fi
for tool in rsync cp diff find python3; do
  command -v "$tool" >/dev/null || { echo "bench/tree: $tool is needed" >&2; exit 1; }
done
runs="${RUNS:-3}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
office="$work/office"   # drive C
media="$work/media"     # drive A, holds the briefcase BC
mkdir -p "$office" "$media"
bc() { "$briefcase" --drive "C=$office" --drive "A=$media" "$@"; }
base() { "$baseline" --drive "C=$office" --drive "A=$media" "$@"; }
# status exits 1 when it found differences, as diff does.
bc_status() { bc status "$@" || [[ $? -eq 1 ]]; }
base_status() { base status "$@" || [[ $? -eq 1 ]]; }

# make_tree TOP DIRS FILES
source "$(dirname "$0")/../make_tree.bash"

# best_of SETUP COMMAND...: runs SETUP (untimed) then COMMAND, $runs times,
# and prints the best wall time in seconds.
best_of() {
  local setup="$1"; shift
  local best=""
  for ((i = 0; i < runs; i++)); do
    eval "$setup"
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    best=$(python3 -c "import sys; t=$end-$start; b='$best'; print(t if not b or t < float(b) else b)")
  done
  printf '%.4f\n' "$best"
}
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
report() {  # NAME OURS THEIRS_NAME THEIRS TARGET
  printf '%-34s ours %8.4fs  %-28s %8.4fs  ratio %s (target %s)\n' "$1" "$2" "$3" "$4" \
    "$(ratio "$2" "$4")" "$5"
}

echo "bench/tree: making an office tree of 20,000 files in 500 directories" >&2
make_tree "$office/W" 500 40
sync

# add-tree
add_ours=$(best_of 'rm -rf "$media/BC"; mkdir -p "$media/BC"' bc add-tree 'A:\BC' 'C:\W' '*.*')
[[ -z "$baseline" ]] ||
  add_base=$(best_of 'rm -rf "$media/BC"; mkdir -p "$media/BC"' base add-tree 'A:\BC' 'C:\W' '*.*')
cp_diff() { cp -rp "$office/W" "$work/copy" && diff -r "$office/W" "$work/copy"; }
add_cp=$(best_of 'rm -rf "$work/copy"' cp_diff)
add_rsync=$(best_of 'rm -rf "$work/copy"' rsync -rt "$office/W/" "$work/copy/")

# status: 1 % of the office files edited, 1 % new
rm -rf "$media/BC" "$work/copy"; mkdir -p "$media/BC"
bc add-tree 'A:\BC' 'C:\W' '*.*' >/dev/null
for d in $(seq 0 25 499); do
  printf 'edited\n' >> "$office/W/$(printf 'D%04d' "$d")/F007.TXT"
  touch -d '2030-01-01' "$office/W/$(printf 'D%04d' "$d")/F008.TXT"
  printf 'new\n' > "$office/W/$(printf 'D%04d' "$d")/NEW.TXT"
done
status_ours=$(best_of ':' bc_status 'A:\BC')
[[ -z "$baseline" ]] || status_base=$(best_of ':' base_status 'A:\BC')
status_rsync=$(best_of ':' rsync -rtn --itemize-changes "$office/W/" "$media/BC/C/W/")
echo "bench/tree: status sees $(bc status 'A:\BC' | tail -1)" >&2

# count: a briefcase of 100,000 files
rm -rf "$media/BC"
echo "bench/tree: making a briefcase of 100,000 files" >&2
make_tree "$media/BC/C/W" 2000 50
count_ours=$(best_of ':' bc count 'A:\BC')
[[ -z "$baseline" ]] || count_base=$(best_of ':' base count 'A:\BC')
count_find() { find "$media/BC" -type f | wc -l; }
count_find_t=$(best_of ':' count_find)
echo "bench/tree: count says $(bc count 'A:\BC'), find says $(count_find)" >&2

echo "== bench/tree (best of $runs)"
report "add-tree 20,000 files" "$add_ours" "cp -rp + diff -r" "$add_cp" "<= 1.0"
report "add-tree 20,000 files" "$add_ours" "rsync -rt" "$add_rsync" "(for reference)"
report "count 100,000 files" "$count_ours" "find -type f | wc -l" "$count_find_t" "<= 2.0"
report "status 20,000 files" "$status_ours" "rsync -rtn --itemize-changes" "$status_rsync" "<= 1.0"
if [[ -n "$baseline" ]]; then
  echo "== the baseline build, same trees, same run"
  report "add-tree 20,000 files (baseline)" "$add_base" "cp -rp + diff -r" "$add_cp" "<= 1.0"
  report "count 100,000 files (baseline)" "$count_base" "find -type f | wc -l" "$count_find_t" "<= 2.0"
  report "status 20,000 files (baseline)" "$status_base" "rsync -rtn --itemize-changes" \
    "$status_rsync" "<= 1.0"
fi
