# Shared by the packaging checks: arguments, a scratch folder, skip and fail.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

skip() {
    echo "skipped: $*"
    exit 77
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Installed programs and libraries of a sanitizer build need the sanitizer
# runtime preloaded into every host; the plain build is the one packaged.
skip_when_sanitized() {
    if [[ ${KW_SANITIZED:-0} == 1 ]]; then
        skip "$1 (release build only: an ASan-instrumented library cannot be loaded by an uninstrumented host)"
    fi
}
