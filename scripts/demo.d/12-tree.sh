#!/usr/bin/env bash
# Part of scripts/demo: whole trees. An office project with subfolders goes
# into a briefcase on drive A with add-tree; then count, status (text and
# JSON) after some office edits, delete, and cleanup of the emptied folders.
set -euo pipefail
source "$(dirname "$0")/common.bash"
office="$work/office"
stick="$work/stick"
mkdir -p "$office/PROJECT/DOCS/DRAFTS" "$office/PROJECT/DATA" "$stick"
stick_on_fat "$stick"
mkdir -p "$stick/BRIEFCAS"
export KWDLL_DRIVES="C=$office;A=$stick"
printf 'readme, top level\n' >"$office/PROJECT/README.TXT"
printf 'plan\n' >"$office/PROJECT/DOCS/PLAN.DOC"
printf 'draft one\n' >"$office/PROJECT/DOCS/DRAFTS/ONE.DOC"
printf 'draft two\n' >"$office/PROJECT/DOCS/DRAFTS/TWO.DOC"
printf '1,2,3\n' >"$office/PROJECT/DATA/FIGURES.CSV"
touch -d '2026-03-02 09:00:00' "$office"/PROJECT/*/* "$office"/PROJECT/DOCS/DRAFTS/*

echo "== whole trees: office C=$office, briefcase A:\\BRIEFCAS in $stick"
step add-tree 'A:\BRIEFCAS' 'C:\PROJECT' '*.*'
echo "    the briefcase now holds:"
files "$stick/BRIEFCAS"
step count 'A:\BRIEFCAS'
echo "== the office moves on: PLAN.DOC edited, NOTES.TXT new, ONE.DOC's copy newer"
printf 'plan, revised\n' >"$office/PROJECT/DOCS/PLAN.DOC"
touch -d '2026-03-03 14:30:00' "$office/PROJECT/DOCS/PLAN.DOC"
printf 'notes\n' >"$office/PROJECT/DOCS/NOTES.TXT"
touch -d '2026-03-04 08:00:00' "$stick/BRIEFCAS/C/PROJECT/DOCS/DRAFTS/ONE.DOC"
step status 'A:\BRIEFCAS'
step status --json 'A:\BRIEFCAS'
echo "== a second add-tree skips what the briefcase already holds and adds NOTES.TXT"
step add-tree 'A:\BRIEFCAS' 'C:\PROJECT' '*.*'
echo "== delete the data copy, then clean up the folders left empty"
step delete 'A:\BRIEFCAS\C\PROJECT\DATA\FIGURES.CSV'
step cleanup 'A:\BRIEFCAS'
files "$stick/BRIEFCAS"
step count 'A:\BRIEFCAS'
