#!/usr/bin/env bash
# Part of scripts/demo: the installer bootstrap on a demo medium. Builds a
# medium in a temporary folder (a compressed installer, a support payload, an
# .INF file and a copy of setuprun), runs it, and shows what the installer saw
# and that nothing was left behind; then shows the message of a medium that
# lacks its installer archive.
set -euo pipefail
build="${1:?usage: 20-setuprun.sh BUILD_DIR}"
arcv="$build/tools/arcv/arcv"
setuprun="$build/bootstrap/setuprun/setuprun"
for program in "$arcv" "$setuprun"; do
  [[ -x "$program" ]] || { echo "20-setuprun: $program is not built" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
medium="$work/medium"
tmp="$work/tmp"
mkdir -p "$medium" "$tmp"

cat > "$work/installer.sh" <<'INSTALLER'
#!/bin/sh
here=$(dirname "$0")
echo "    installer: started as $0"
echo "    installer: arguments: $*"
echo "    installer: files beside it:"
ls -l "$here" | tail -n +2 | sed 's/^/      /'
echo "    installer: support library says: $(cat "$here/QRZ3D.DLL")"
echo "    installer: its .INF file says: $(tr '\n' ' ' < "${1#/I:}")"
INSTALLER
printf 'QRZ3D support library, demo build\n' > "$work/support.dll"

"$arcv" pack --compress "$work/installer.sh" "$medium/INSTALL.BIN" >/dev/null
"$arcv" pack "$work/support.dll" "$medium/QRZ3D.BIN" >/dev/null
printf '[Setup]\nProduct=Demo\n' > "$medium/SETUP.INF"
cp "$setuprun" "$medium/SETUP.EXE"

echo "== setuprun: the demo medium"
ls -l "$medium" | tail -n +2 | sed 's/^/    /'
echo "== setuprun: running $medium/SETUP.EXE (TMPDIR=$tmp)"
rc=0
TMPDIR="$tmp" DISPLAY= "$medium/SETUP.EXE" || rc=$?
echo "== setuprun: exit code $rc; the temporary folder now holds $(ls -A "$tmp" | wc -l) entries"

echo "== setuprun: the same medium without INSTALL.BIN"
rm "$medium/INSTALL.BIN"
rc=0
TMPDIR="$tmp" DISPLAY= "$medium/SETUP.EXE" 2>"$work/errors" || rc=$?
sed 's/^/    /' "$work/errors"
echo "== setuprun: exit code $rc; the temporary folder holds $(ls -A "$tmp" | wc -l) entries"
