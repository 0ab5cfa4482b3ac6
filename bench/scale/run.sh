#!/usr/bin/env bash
# How the cost of add-tree, count and status grows with the work, side by side
# with the tools a user would otherwise use, in one run:
#   add-tree  vs  cp -rp + diff -r                      target <= 1.0
#   count     vs  find -type f | wc -l                  target <= 1.5
#   status    vs  rsync -rtn -i (dates and sizes)       target <= 1.2
#             and rsync -rtnc -i (contents)             target <= 0.7
# over two shapes: (a) one folder of 1,000 / 10,000 / 100,000 files and
# (b) trees of 10,000 / 100,000 / 1,000,000 files (50 files a folder).
# Prints the ratios (ours / theirs) with met / NOT met, our peak memory and
# the growth exponent between sizes (log of the time ratio over log of the
# size ratio: 1.0 is a straight line; target <= 1.05 from 10,000 files up).
# Each time is the best of RUNS runs (default 3; 1 above 100,000 files) on a
# warm page cache.
# Then the system calls a copy makes: strace -f -c of add-tree over 2,000 files
# (40 folders), all calls over the copies made, beside cp -p + cmp of each of
# the same files (one process each, counted from their first call on the file);
# target: ours no more. Left out with a note without strace; SYSCALLS=0 leaves
# it out, SCALE_MAX=0 runs only it (a few seconds).
# Sizes above SCALE_MAX files (default 10000) and below SCALE_MIN (default 0)
# are left out, and so is a size the work folder has no room for.
# SCALE_MAX=100000 takes a quarter of an hour on a quiet machine. The
# 1,000,000-file check, once: SCALE_MIN=100000 SCALE_MAX=1000000 (the 100,000
# sizes, for the exponent, and the tree of 1,000,000 in one run): roughly
# half an hour and 15 GB of disk with 3.2 million inodes (the office tree, the
# briefcase and cp's copy, a 4 KiB block each file).
# The trees go below a new folder in BENCH_WORK (default: the build directory;
# a tmpfs /tmp is not what a user syncs on); its file system and the kernel
# are printed.
# With a second build directory, that build's briefcase is timed on the same
# trees in the same run and reported beside ours (before/after a change).
# Usage: [SCALE_MAX=N] [SCALE_MIN=N] [RUNS=N] [BENCH_WORK=DIR] [SYSCALLS=0]
#        bench/scale/run.sh BUILD_DIR [BASELINE_BUILD_DIR]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [BASELINE_BUILD_DIR]}"
briefcase="$build/tools/briefcase/briefcase"
[[ -x "$briefcase" ]] || { echo "bench/scale: $briefcase is not built" >&2; exit 1; }
baseline=""
if [[ -n "${2:-}" ]]; then
  baseline="$2/tools/briefcase/briefcase"
  [[ -x "$baseline" ]] || { echo "bench/scale: $baseline is not built" >&2; exit 1; }
fi
[[ -x /usr/bin/time ]] || { echo "bench/scale: GNU time is needed (Debian package time)" >&2; exit 1; }
for tool in rsync cp cmp diff find python3; do
  command -v "$tool" >/dev/null || { echo "bench/scale: $tool is needed" >&2; exit 1; }
done
parent="${BENCH_WORK:-$build}"
[[ -d "$parent" ]] || { echo "bench/scale: $parent is not a folder" >&2; exit 1; }
command -v strace >/dev/null ||
  echo "bench/scale: no strace: the system-call count is left out (scripts/install-deps --bench)" >&2
exec python3 "$(dirname "$0")/scale.py" "$briefcase" "$baseline" "$parent"
