#!/usr/bin/env bash
# Part of scripts/demo: two-way sync. A project goes onto the stick; a week
# on the road and in the office changes both sides (edits, a new document
# and a new folder, a deletion, a rename, one file edited on both sides);
# status and a dry run say what sync will do; sync --add-new --delete does it,
# with the conflict settled for the office; the deleted office file is in the
# desktop trash; a last sync finds the two sides in step.
set -euo pipefail
source "$(dirname "$0")/common.bash"
office="$work/office"
stick="$work/stick"
mkdir -p "$office/PROJECT/DOCS" "$stick"
stick_on_fat "$stick"
export KWDLL_DRIVES="C=$office;A=$stick"
export XDG_DATA_HOME="$work/data"  # the desktop trash of this demo
printf 'plan\n' >"$office/PROJECT/DOCS/PLAN.DOC"
printf 'budget\n' >"$office/PROJECT/DOCS/BUDGET.XLS"
printf 'minutes\n' >"$office/PROJECT/DOCS/MINUTES.TXT"
printf 'old memo\n' >"$office/PROJECT/DOCS/MEMO.TXT"
touch -d '2026-03-02 09:00:00' "$office"/PROJECT/DOCS/*

echo "== two-way sync: office C=$office, briefcase A:\\BC in $stick"
step add-tree 'A:\BC' 'C:\PROJECT' '*.*'
copies="$stick/BC/C/PROJECT/DOCS"
echo "== a week later: on the road TRIP.TXT is written, PLAN.DOC edited, MINUTES.TXT renamed;"
echo "   in the office folder CLIENT is new, MEMO.TXT deleted, PLAN.DOC edited too"
printf 'trip report\n' >"$copies/TRIP.TXT"
rewrite "$copies/PLAN.DOC" 'plan, road edit'
mv "$copies/MINUTES.TXT" "$copies/MINUTES-MARCH.TXT"
mkdir -p "$office/PROJECT/CLIENT"
printf 'brief\n' >"$office/PROJECT/CLIENT/BRIEF.TXT"
rm "$office/PROJECT/DOCS/MEMO.TXT"
printf 'plan, office edit\n' >"$office/PROJECT/DOCS/PLAN.DOC"
step status 'A:\BC'
step sync --dry-run --add-new --delete 'A:\BC'
echo "== sync carries it all; PLAN.DOC is settled for the office here (on a terminal, sync -i"
echo "   asks for each conflict and can keep both edits)"
step sync --add-new --delete --prefer office 'A:\BC'
echo "    the deleted office file is in the desktop trash, with its .trashinfo:"
files "$XDG_DATA_HOME/Trash"
step sync 'A:\BC'
echo "    the office now holds:"
files "$office/PROJECT"
