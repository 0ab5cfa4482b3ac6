# Sourced by the demo parts: the briefcase program, a scratch folder removed at
# exit, `step` (runs briefcase, shows what it answered and its exit code) and
# `files` (lists the files below a folder).
build="${1:?usage: ${0##*/} BUILD_DIR}"
briefcase="$build/tools/briefcase/briefcase"
[[ -x "$briefcase" ]] || { echo "${0##*/}: $briefcase is not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() {
  echo "\$ briefcase $*"
  set +e
  "$briefcase" "$@" 2>&1 | sed 's/^/    /'
  local code=${PIPESTATUS[0]}
  set -e
  echo "    (exit $code)"
}

files() { (cd "$1" && find . -type f | sort | sed 's/^/      /'); }
