#!/usr/bin/env bash
# How the cost of add-tree, count and status grows with the work, side by side
# with the tools a user would otherwise use, in one run:
#   add-tree  vs  cp -rp + diff -r
#   count     vs  find -type f | wc -l
#   status    vs  rsync -rtn -i (dates and sizes) and rsync -rtnc -i (contents)
# over two shapes: (a) one folder of 1,000 / 10,000 / 100,000 files and
# (b) trees of 10,000 / 100,000 / 1,000,000 files (50 files a folder).
# Prints the ratios (ours / theirs), our peak memory and the growth exponent
# between sizes (log of the time ratio over log of the size ratio: 1.0 is a
# straight line). Each time is the best of RUNS runs (default 3; 1 above
# 100,000 files) on a warm page cache.
# Sizes above SCALE_MAX files (default 10000) and below SCALE_MIN (default 0) are left out: SCALE_MAX=100000
# takes a quarter of an hour, SCALE_MAX=1000000 needs about 15 GB of disk.
# With a second build directory, that build's briefcase is timed on the same
# trees in the same run and reported beside ours (before/after a change).
# Usage: bench/scale/run.sh BUILD_DIR [BASELINE_BUILD_DIR]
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
for tool in rsync cp diff find python3; do
  command -v "$tool" >/dev/null || { echo "bench/scale: $tool is needed" >&2; exit 1; }
done
exec python3 "$(dirname "$0")/scale.py" "$briefcase" "$baseline"
