#!/usr/bin/env bash
# Part of scripts/demo: the briefcase library through the briefcase command.
# Maps two temporary folders as drives C (the office) and A (the briefcase)
# and runs the operations the library offers on them. Later parts of this
# script extend the tour; each step prints the command and what it answered.
set -euo pipefail
source "$(dirname "$0")/common.bash"
office="$work/office"
stick="$work/stick"
mkdir -p "$office" "$stick"
stick_on_fat "$stick"
export KWDLL_DRIVES="C=$office;A=$stick"

echo "== briefcase library: drives C=$office, A=$stick"
step version
step mkdir 'A:\BRIEFCAS'
step mkdir 'C:\WORK\REPORTS'
step mkdir "$office/NOTES/2026"
echo "    office tree now:"
(cd "$office" && find . -mindepth 1 | sort | sed 's/^/      /')
step free 'A:\'
step rmdir 'C:\WORK'
step rmdir 'C:\WORK\REPORTS'
echo "-- a drive that is not mapped is named before anything is called:"
step mkdir 'Q:\ELSEWHERE'
