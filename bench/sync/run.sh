#!/usr/bin/env bash
# Two-way sync preview side by side with the tools a user would otherwise use,
# in one run, printing ratios (ours / theirs; below 1.0 means we are faster)
# and peak memory:
#   briefcase sync --dry-run of 20,000 files in 500 directories, 1 % edited
#   in the office and another 1 % edited on the stick
#     vs  rsync -rtn --itemize-changes in both directions (the two together)
#     vs  unison -batch on copies of the same trees, timed on its second run
#         (its first builds its own record), after the same edits
# Each figure but unison's is the best of RUNS runs (default 3) on a warm page
# cache; unison's second run propagates the edits, so it runs once.
# Usage: bench/sync/run.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR}"
briefcase="$build/tools/briefcase/briefcase"
[[ -x "$briefcase" ]] || { echo "bench/sync: $briefcase is not built" >&2; exit 1; }
for tool in rsync unison python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench/sync: $tool is needed" >&2; exit 1; }
done
runs="${RUNS:-3}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
office="$work/office"   # drive C
media="$work/media"     # drive A, holds the briefcase BC
mkdir -p "$office" "$media"
bc() { "$briefcase" --drive "C=$office" --drive "A=$media" "$@"; }

# make_tree TOP DIRS FILES
source "$(dirname "$0")/../make_tree.bash"

# edit TOP PHASE: edits 1 % of the files below TOP (every 100th, starting at
# PHASE), appending a line and moving the date on by 100 seconds.
edit() {
  python3 - "$1" "$2" <<'PY'
import os, sys
top, phase = sys.argv[1], int(sys.argv[2])
names = sorted(os.path.join(d, f) for d, _, fs in os.walk(top) for f in fs)
for n in names[phase::100]:
    st = os.stat(n)
    with open(n, "ab") as out:
        out.write(b"edited\n")
    os.utime(n, (st.st_atime, st.st_mtime + 100))
PY
}

# best_of COMMAND...: the best wall time in seconds of $runs runs.
best_of() {
  local best=""
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    best=$(python3 -c "t=$end-$start; b='$best'; print(t if not b or t < float(b) else b)")
  done
  printf '%.4f\n' "$best"
}
# peak_kib COMMAND...: the peak resident memory of one run, in KiB.
peak_kib() {
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>&1 || true
  tail -1 "$work/peak"
}
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }

echo "bench/sync: making an office tree of 20,000 files in 500 directories" >&2
make_tree "$office/W" 500 40
bc add-tree 'A:\BC' 'C:\W' '*.*' >/dev/null
# The same two trees for rsync, and for unison, whose first run builds its
# record before the edits.
cp -rp "$office/W" "$work/rsync-office"
cp -rp "$media/BC/C/W" "$work/rsync-stick"
cp -rp "$office/W" "$work/unison-office"
cp -rp "$media/BC/C/W" "$work/unison-stick"
export UNISON="$work/unison-home"
mkdir -p "$UNISON"
unison_run() { unison -batch -times -perms 0 -terse "$work/unison-office" "$work/unison-stick"; }
unison_run >/dev/null 2>&1

# The same edits everywhere: 1 % in the office, another 1 % on the stick.
for top in "$office/W" "$work/rsync-office" "$work/unison-office"; do edit "$top" 7; done
for top in "$media/BC/C/W" "$work/rsync-stick" "$work/unison-stick"; do edit "$top" 57; done
sync

planned=$(bc sync --dry-run 'A:\BC' | grep -cE '^(refresh|return) ' || true)
echo "bench/sync: the dry run plans $planned refreshes and returns (400 expected)" >&2

ours=$(best_of bc sync --dry-run 'A:\BC')
ours_peak=$(peak_kib "$briefcase" --drive "C=$office" --drive "A=$media" sync --dry-run 'A:\BC')
to_stick() { rsync -rtn --itemize-changes "$work/rsync-office/" "$work/rsync-stick/"; }
to_office() { rsync -rtn --itemize-changes "$work/rsync-stick/" "$work/rsync-office/"; }
rsync_out=$(best_of to_stick)
rsync_back=$(best_of to_office)
rsync_peak=$(peak_kib rsync -rtn --itemize-changes "$work/rsync-office/" "$work/rsync-stick/")
rsync_both=$(python3 -c "print('%.4f' % ($rsync_out + $rsync_back))")
start=$(date +%s.%N)
/usr/bin/time -f '%M' -o "$work/unison-peak" \
  unison -batch -times -perms 0 -terse "$work/unison-office" "$work/unison-stick" >/dev/null 2>&1 || true
end=$(date +%s.%N)
unison_time=$(python3 -c "print('%.4f' % ($end - $start))")
unison_peak=$(tail -1 "$work/unison-peak")

printf '%-44s %8.4fs  peak %7s KiB\n' "briefcase sync --dry-run" "$ours" "$ours_peak"
printf '%-44s %8.4fs  peak %7s KiB\n' "rsync -rtn --itemize-changes, office->stick" "$rsync_out" "$rsync_peak"
printf '%-44s %8.4fs\n' "rsync -rtn --itemize-changes, stick->office" "$rsync_back"
printf '%-44s %8.4fs  peak %7s KiB\n' "unison -batch, second run" "$unison_time" "$unison_peak"
echo "ratio against both rsync dry runs together: $(ratio "$ours" "$rsync_both") (target <= 1.0)"
echo "ratio against unison's second run:          $(ratio "$ours" "$unison_time") (target < 1.0)"
