#!/usr/bin/env bash
# Two-way sync side by side with the tools a user would otherwise use, in one
# run, printing ratios (ours / theirs; below 1.0 means we are faster) against
# their targets (met / NOT met) and our peak memory (GNU time's %M). For each
# size in SIZES (default "20000 100000": 500 and 2,500 directories of 40
# files), taken out with add-tree, then 1 % of the office files and another
# 1 % of the copies edited:
#   briefcase sync --dry-run
#     vs  rsync -rtn --itemize-changes in both directions (the two together);
#         target <= 0.5
#   briefcase sync (the real one: refreshes and returns written and verified)
#     vs  unison -batch on copies of the same trees, timed on its second run
#         (its first builds its own record), after the same edits; target <= 0.5
# The dry runs and rsync are the best of RUNS runs (default 3) on a warm page
# cache. The real sync changes both trees, so each of its RUNS runs starts
# from a fresh copy of the edited office and stick (rsync -a --delete
# --checksum from the edited trees, then sync(1), both outside the timing)
# and the best counts. Unison's second run propagates the edits, so it runs
# once. After every real sync the office folder and the briefcase's copy of
# it must be identical and the sync must have printed one refresh or return
# line for each edit; after unison, its two trees must be identical too:
# anything else stops the run.
# The trees go below a new folder in BENCH_WORK (default: the build
# directory; a tmpfs /tmp is not what a user syncs on); its file system type
# and the kernel are printed. 100,000 files take about 3.5 GB there while they
# are timed.
# Usage: [SIZES="20000 100000"] [RUNS=3] [BENCH_WORK=DIR] bench/sync/run.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR}"
briefcase="$build/tools/briefcase/briefcase"
[[ -x "$briefcase" ]] || { echo "bench/sync: $briefcase is not built" >&2; exit 1; }
for tool in rsync unison python3 /usr/bin/time; do
  command -v "$tool" >/dev/null ||
    { echo "bench/sync: $tool is needed (scripts/install-deps --bench)" >&2; exit 1; }
done
runs="${RUNS:-3}"
sizes="${SIZES:-20000 100000}"
for size in $sizes; do
  ((size > 0 && size % 200 == 0)) ||
    { echo "bench/sync: $size: a size is a multiple of 200 (40 files a folder, 1 % edited)" >&2; exit 1; }
done

parent="${BENCH_WORK:-$build}"
work=$(mktemp -d "$parent/bench-sync.XXXXXX")
work=$(cd "$work" && pwd)
trap 'rm -rf "$work"' EXIT
# findmnt names ext4 where stat -f says ext2/ext3.
fstype=$(findmnt -n -o FSTYPE --target "$work" 2>/dev/null || stat -f -c %T "$work")
kernel="$(uname -sr)"
echo "bench/sync: work folder $work ($fstype), kernel $kernel" >&2
# Ours / theirs at or below these meets the target.
dry_target=0.5
real_target=0.5

# die MESSAGE [FILE]: stops the run, showing the start of FILE (the work
# folder goes with the run).
die() {
  echo "bench/sync: FAILED: $1" >&2
  if [[ -n "${2:-}" ]]; then head -20 "$2" | sed 's/^/  /' >&2; fi
  exit 1
}

# bc OFFICE MEDIA ARGS...: the program with drive C on OFFICE and drive A
# (which holds the briefcase BC) on MEDIA.
bc() {
  local office="$1" media="$2"
  shift 2
  "$briefcase" --drive "C=$office" --drive "A=$media" "$@"
}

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
# timed OUT COMMAND...: runs COMMAND once with its output in OUT; prints its
# wall time in seconds and its peak resident memory in KiB; its exit status
# goes to OUT.status.
timed() {
  local out="$1" start end status=0
  shift
  start=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$out.peak" "$@" >"$out" 2>&1 || status=$?
  end=$(date +%s.%N)
  echo "$status" >"$out.status"
  python3 -c "print('%.4f %s' % ($end - $start, open('$out.peak').read().split()[-1]))"
}
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
# verdict RATIO TARGET: met or NOT met.
verdict() { python3 -c "print('met' if $1 <= $2 else 'NOT met')"; }
min() { python3 -c "print(min(float(x) for x in '$*'.split()))"; }
# count_lines FILE WORD: lines of a sync's output that begin with WORD; the
# other lines (summary, other actions) are left alone.
count_lines() { grep -cE "^$2 " "$1" || true; }

summary=()

bench_size() {
  local size="$1"
  local dirs=$((size / 40)) edits=$((size / 100))
  local root="$work/$size"
  local office="$root/office" media="$root/media"
  mkdir -p "$office" "$media"
  echo "bench/sync: making an office tree of $size files in $dirs directories" >&2
  make_tree "$office/W" "$dirs" 40
  bc "$office" "$media" add-tree 'A:\BC' 'C:\W' '*.*' >/dev/null
  # The same two trees for rsync, and for unison, whose first run builds its
  # record before the edits.
  cp -a "$office/W" "$root/rsync-office"
  cp -a "$media/BC/C/W" "$root/rsync-stick"
  cp -a "$office/W" "$root/unison-office"
  cp -a "$media/BC/C/W" "$root/unison-stick"
  export UNISON="$root/unison-home"
  mkdir -p "$UNISON"
  unison -batch -times -perms 0 -terse "$root/unison-office" "$root/unison-stick" >/dev/null 2>&1

  # The same edits everywhere: 1 % in the office, another 1 % on the stick.
  for top in "$office/W" "$root/rsync-office" "$root/unison-office"; do edit "$top" 7; done
  for top in "$media/BC/C/W" "$root/rsync-stick" "$root/unison-stick"; do edit "$top" 57; done
  sync

  # The dry run changes nothing: timed on the edited trees themselves.
  bc "$office" "$media" sync --dry-run 'A:\BC' >"$root/dry.out" 2>&1 || true
  local refreshes returns
  refreshes=$(count_lines "$root/dry.out" refresh)
  returns=$(count_lines "$root/dry.out" return)
  [[ "$refreshes" == "$edits" && "$returns" == "$edits" ]] ||
    die "the dry run plans $refreshes refreshes and $returns returns, $edits of each expected" "$root/dry.out"
  local dry dry_peak
  dry=$(best_of bc "$office" "$media" sync --dry-run 'A:\BC')
  dry_peak=$(peak_kib "$briefcase" --drive "C=$office" --drive "A=$media" sync --dry-run 'A:\BC')

  local rsync_out rsync_back rsync_peak rsync_both
  rsync_out=$(best_of rsync -rtn --itemize-changes "$root/rsync-office/" "$root/rsync-stick/")
  rsync_back=$(best_of rsync -rtn --itemize-changes "$root/rsync-stick/" "$root/rsync-office/")
  rsync_peak=$(peak_kib rsync -rtn --itemize-changes "$root/rsync-office/" "$root/rsync-stick/")
  rsync_both=$(python3 -c "print('%.4f' % ($rsync_out + $rsync_back))")

  # The real sync, each run on a fresh copy of the edited office and stick:
  # rsync brings one copy back to that state by contents (the few thousand
  # files a run wrote), where deleting and copying whole trees would take
  # minutes at 100,000 files.
  local times=() peaks=() run="$root/run"
  mkdir -p "$run"
  for ((i = 0; i < runs; i++)); do
    rsync -a --delete --checksum "$office/" "$run/office/"
    rsync -a --delete --checksum "$media/" "$run/media/"
    sync
    local figures
    figures=$(timed "$root/real.out" \
      "$briefcase" --drive "C=$run/office" --drive "A=$run/media" sync 'A:\BC')
    times+=("${figures% *}")
    peaks+=("${figures#* }")
    [[ $(cat "$root/real.out.status") == 0 ]] ||
      die "briefcase sync exited $(cat "$root/real.out.status")" "$root/real.out"
    refreshes=$(count_lines "$root/real.out" refresh)
    returns=$(count_lines "$root/real.out" return)
    [[ "$refreshes" == "$edits" && "$returns" == "$edits" ]] ||
      die "briefcase sync printed $refreshes refreshes and $returns returns, $edits of each expected" "$root/real.out"
    diff -r "$run/office/W" "$run/media/BC/C/W" >"$root/real.diff" ||
      die "after briefcase sync the office and the briefcase differ" "$root/real.diff"
  done
  local real real_peak
  real=$(printf '%.4f' "$(min "${times[@]}")")
  real_peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)
  sync

  local unison_figures unison_time unison_peak
  unison_figures=$(timed "$root/unison.out" \
    unison -batch -times -perms 0 -terse "$root/unison-office" "$root/unison-stick")
  unison_time="${unison_figures% *}"
  unison_peak="${unison_figures#* }"
  [[ $(cat "$root/unison.out.status") == 0 ]] ||
    die "unison exited $(cat "$root/unison.out.status")" "$root/unison.out"
  diff -r "$root/unison-office" "$root/unison-stick" >"$root/unison.diff" ||
    die "after unison its two trees differ" "$root/unison.diff"

  local dry_ratio real_ratio
  dry_ratio=$(ratio "$dry" "$rsync_both")
  real_ratio=$(ratio "$real" "$unison_time")
  echo
  echo "$size files in $dirs directories, $edits edited on each side; work folder on $fstype"
  printf '%-44s %8.4fs  peak %7s KiB\n' "briefcase sync --dry-run" "$dry" "$dry_peak"
  printf '%-44s %8.4fs  peak %7s KiB\n' "rsync -rtn --itemize-changes, office->stick" "$rsync_out" "$rsync_peak"
  printf '%-44s %8.4fs\n' "rsync -rtn --itemize-changes, stick->office" "$rsync_back"
  printf '%-44s %8.4fs  peak %7s KiB\n' "briefcase sync (real, best of $runs)" "$real" "$real_peak"
  printf '%-44s %8.4fs  peak %7s KiB\n' "unison -batch, second run" "$unison_time" "$unison_peak"
  local dry_verdict real_verdict
  dry_verdict=$(verdict "$dry_ratio" "$dry_target")
  real_verdict=$(verdict "$real_ratio" "$real_target")
  echo "sync --dry-run against both rsync dry runs together: $dry_ratio (target <= $dry_target: $dry_verdict)"
  echo "real sync against unison's second run:               $real_ratio (target <= $real_target: $real_verdict)"
  summary+=("$(printf '%8s  %5s %-7s  %5s %-7s  %9s  %9s' "$size" "$dry_ratio" "$dry_verdict" \
    "$real_ratio" "$real_verdict" "$dry_peak" "$real_peak")")
  echo "bench/sync: removing the trees of $size files" >&2
  rm -rf "$root"
  sync
}

for size in $sizes; do bench_size "$size"; done

echo
echo "work folder $work ($fstype), kernel $kernel, best of $runs"
printf '%8s  %-13s  %-13s  %9s  %9s\n' files "dry / rsync" "real / unison" "dry KiB" "real KiB"
printf '%s\n' "${summary[@]}"
echo "targets: dry run / both rsync dry runs <= $dry_target, real sync / unison <= $real_target;" \
  "KiB: our peak resident memory"
