# Sourced by the demo parts: the briefcase program, a scratch folder removed at
# exit, `step` (runs briefcase, shows what it answered and its exit code),
# `files` (lists the files below a folder), `stick_on_fat` (a FAT stick where
# FUSE allows it) and `rewrite` (replaces a file's text).
build="${1:?usage: ${0##*/} BUILD_DIR}"
briefcase="$build/tools/briefcase/briefcase"
[[ -x "$briefcase" ]] || { echo "${0##*/}: $briefcase is not built" >&2; exit 1; }

work=$(mktemp -d)
mounted=()
finish() {
  local dir
  for dir in "${mounted[@]}"; do fusermount -u "$dir" 2>/dev/null || fusermount -u -z "$dir"; done
  rm -rf "$work"
}
trap finish EXIT

# Mounts a small FAT16 image on the (empty) folder DIR through FUSE, so the
# briefcase lives on the file system it was made for; where FUSE, fusefat or
# mkfs.vfat is missing DIR stays a plain folder. Says which either way.
stick_on_fat() {
  local dir="$1" image="$work/stick-${#mounted[@]}.img" mkfs
  mkfs=$(PATH="$PATH:/usr/sbin:/sbin" command -v mkfs.vfat || true)
  if [[ -r /dev/fuse && -w /dev/fuse && -n "$mkfs" ]] &&
    command -v fusefat >/dev/null && command -v fusermount >/dev/null &&
    truncate -s 16M "$image" && "$mkfs" -F 16 -s 2 "$image" >/dev/null 2>&1 &&
    fusefat -o rw+ "$image" "$dir" >/dev/null 2>&1; then
    mounted+=("$dir")
    echo "-- the stick: a 16 MB FAT16 image mounted with fusefat on $dir"
  else
    echo "-- the stick: a plain folder, $dir (FUSE with fusefat and mkfs.vfat is not available here)"
  fi
}

# Gives FILE new text as a new file: fusefat cannot shorten a file in place.
rewrite() { rm -f "$1"; printf '%s\n' "$2" >"$1"; }

step() {
  echo "\$ briefcase $*"
  set +e
  "$briefcase" "$@" 2>&1 | sed 's/^/    /'
  local code=${PIPESTATUS[0]}
  set -e
  echo "    (exit $code)"
}

files() { (cd "$1" && find . -type f | sort | sed 's/^/      /'); }
