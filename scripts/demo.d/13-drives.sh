#!/usr/bin/env bash
# Part of scripts/demo: drive discovery, the in-use marker and the SUBST texts.
# Maps three temporary folders as drives A (removable), C and D, puts a
# briefcase with drive-letter directories on D and shows what the library
# finds and would do. The SUBST texts are printed only; nothing runs them.
set -euo pipefail
source "$(dirname "$0")/common.bash"
mkdir -p "$work/A" "$work/C" "$work/D/BRIEFCAS/C" "$work/D/BRIEFCAS/Q" "$work/D/BRIEFCAS/WORK"
export KWDLL_DRIVES="A=$work/A;C=$work/C;D=$work/D"

echo "== drive mapping: drives A=$work/A, C=$work/C, D=$work/D"
step drives
step inuse 'D:\BRIEFCAS'
step inuse --mark 'D:\BRIEFCAS'
echo "    (a host writes the letters it substituted into the marker: DE)"
printf 'DE\r\n' > "$work/D/BRIEFCAS/INUSE.FLG"
step inuse 'D:\BRIEFCAS'
step subst 'D:\BRIEFCAS'
step inuse --clear 'D:\BRIEFCAS'
step inuse 'D:\NOWHERE'
