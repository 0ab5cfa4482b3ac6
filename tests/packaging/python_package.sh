#!/usr/bin/env bash
# The Python package's own tests (pytest), against the library of this build.
source "$(dirname "$0")/common.sh"
skip_when_sanitized "Python package tests"
library=$3
python=""
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import pytest' 2>/dev/null; then
        python=$candidate
        break
    fi
done
[[ -n $python ]] || fail "no python3 with pytest (scripts/install-deps installs python3-pytest)"
cd "$source_dir/python"
KWDLL_LIBRARY=$library PYTHONPATH=$source_dir/python PYTHONDONTWRITEBYTECODE=1 \
    "$python" -m pytest -q -p no:cacheprovider tests
