#!/usr/bin/env bash
# Part of scripts/demo: files into the briefcase and back. Drive C is the
# office, the briefcase is a host folder (it gets a drive letter for its
# parent folder). Each step prints the command and what it answered.
set -euo pipefail
source "$(dirname "$0")/common.bash"
office="$work/office"
stick="$work/stick"
mkdir -p "$office/WORK" "$stick"
stick_on_fat "$stick"
export KWDLL_DRIVES="C=$office"
printf 'first draft\n' >"$office/WORK/REPORT.DOC"
printf 'budget\n' >"$office/WORK/BUDGET.XLS"
touch -d '2026-03-02 09:00:00' "$office/WORK/REPORT.DOC" "$office/WORK/BUDGET.XLS"

echo "== add, compare and return: office C=$office, briefcase $stick/BRIEFCAS"
step add "$stick/BRIEFCAS" 'C:\WORK\REPORT.DOC' "$office/WORK/BUDGET.XLS"
echo "    briefcase now holds:"
files "$stick"
echo "-- adding again finds identical copies and copies nothing:"
step add "$stick/BRIEFCAS" 'C:\WORK\REPORT.DOC'
echo "-- the report is edited on the road (the briefcase copy becomes newer):"
rewrite "$stick/BRIEFCAS/C/WORK/REPORT.DOC" 'second draft, written on the train'
step compare "$stick/BRIEFCAS" 'C:\WORK\REPORT.DOC' "$stick/BRIEFCAS/C/WORK/REPORT.DOC"
step return "$stick/BRIEFCAS" "$stick/BRIEFCAS/C/WORK/REPORT.DOC" "$stick/BRIEFCAS/C/WORK/BUDGET.XLS"
echo "    office report now reads: $(cat "$office/WORK/REPORT.DOC")"
echo "    briefcase now holds:"
files "$stick"
echo "-- add it again, then edit the office file: an unforced add refuses, --force replaces:"
step add "$stick/BRIEFCAS" 'C:\WORK\REPORT.DOC'
touch -d '2026-03-01 08:00:00' "$stick/BRIEFCAS/C/WORK/REPORT.DOC"
touch -d '2026-03-05 08:00:00' "$office/WORK/REPORT.DOC"
step add "$stick/BRIEFCAS" 'C:\WORK\REPORT.DOC'
step add --force "$stick/BRIEFCAS" 'C:\WORK\REPORT.DOC'
echo "-- a missing office file fails and says why:"
step add "$stick/BRIEFCAS" 'C:\WORK\MISSING.DOC'
