#!/usr/bin/env bash
# The wheel the build writes installs offline into a fresh venv (no system
# packages) of Debian's Python and of another python3 on PATH, works there
# with this build's library, and uninstalls by its RECORD.
source "$(dirname "$0")/common.sh"
skip_when_sanitized "Python wheel check"
library=$(realpath "$3")
version=$4
wheel=$build/python/kwdll-$version-py3-none-any.whl
[[ -f $wheel ]] || fail "the build wrote no $wheel"

# A wheel pip accepts may still be wrong: every file in RECORD with its own
# hash and size, nothing unrecorded, and the package's modules all there.
/usr/bin/python3 - "$wheel" "$source_dir/python/kwdll" <<'PY' || fail "$wheel is malformed"
import base64, hashlib, pathlib, sys, zipfile
wheel, package = sys.argv[1], pathlib.Path(sys.argv[2])
with zipfile.ZipFile(wheel) as archive:
    names = archive.namelist()
    info = [n for n in names if n.endswith(".dist-info/RECORD")]
    assert len(info) == 1, names
    rows = [line.split(",") for line in archive.read(info[0]).decode().splitlines()]
    recorded = {name: (digest, size) for name, digest, size in rows}
    assert set(recorded) == set(names), (sorted(recorded), sorted(names))
    for name in names:
        if name == info[0]:
            assert recorded[name] == ("", ""), recorded[name]
            continue
        data = archive.read(name)
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        assert recorded[name] == ("sha256=" + digest, str(len(data))), name
    wheel_text = archive.read(info[0].replace("RECORD", "WHEEL")).decode()
    assert "Root-Is-Purelib: true" in wheel_text and "Tag: py3-none-any" in wheel_text, wheel_text
modules = {f"kwdll/{p.name}" for p in package.glob("*.py")}
assert modules <= set(names), modules - set(names)
print("wheel: RECORD matches", len(names) - 1, "files")
PY

# The office tree the installed package works on.
mkdir -p "$work/office/WORK" "$work/usb"
echo "quarterly figures" >"$work/office/WORK/REPORT.DOC"

# Debian's interpreter and, when it is another one, the python3 on PATH.
interpreters=()
for candidate in /usr/bin/python3 python3; do
    real=$("$candidate" -c 'import os, sys; print(os.path.realpath(sys.executable))' 2>/dev/null) || continue
    [[ " ${interpreters[*]-} " == *" $real "* ]] || interpreters+=("$real")
done
((${#interpreters[@]} > 0)) || fail "no python3 found"

# No network and no pip configuration of this machine (find-links, indexes).
export PIP_CONFIG_FILE=/dev/null PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1
unset PIP_FIND_LINKS PIP_INDEX_URL PIP_EXTRA_INDEX_URL PYTHONPATH
for python in "${interpreters[@]}"; do
    venv=$work/venv-$(basename "$python")
    "$python" -m venv "$venv" >"$work/venv.log" 2>&1 ||
        { cat "$work/venv.log"; fail "$python -m venv failed (Debian: python3-venv)"; }
    "$venv/bin/python" -m pip install --quiet "$wheel" >"$work/pip.log" 2>&1 ||
        { cat "$work/pip.log"; fail "pip install of the wheel into a $python venv failed"; }
    (cd "$work" && KWDLL_LIBRARY=$library PYTHONDONTWRITEBYTECODE=1 "$venv/bin/python" - \
        "$venv" "$work/office" "$work/usb") <<'PY' || fail "the wheel's package failed under $python"
import os, sys
import kwdll
venv, office, usb = sys.argv[1:]
assert os.path.realpath(kwdll.__file__).startswith(os.path.realpath(venv) + os.sep), kwdll.__file__
lib = kwdll.Library(drives={"C": office, "A": usb})
assert lib.add_file("A:\\BC", "C:\\WORK\\REPORT.DOC") is kwdll.AddResult.DONE
assert lib.files_in_briefcase("A:\\BC") == 1
# The sync engine, found beside the library: a dry run finds the copy identical.
items = lib.sync("A:\\BC")
assert [(i.office_path, i.reason) for i in items] == [("C:\\WORK\\REPORT.DOC", "identical")], items
PY
    cmp -s "$work/office/WORK/REPORT.DOC" "$work/usb/BC/C/WORK/REPORT.DOC" ||
        fail "the wheel's package under $python made no briefcase copy"
    rm -rf "$work/usb/BC"
    "$venv/bin/python" -m pip uninstall --quiet --yes kwdll >"$work/pip.log" 2>&1 ||
        { cat "$work/pip.log"; fail "pip uninstall kwdll failed under $python"; }
    [[ -z $(find "$venv" -path '*site-packages/kwdll*' -print -quit) ]] ||
        fail "pip uninstall left kwdll files in the $python venv"
    echo "wheel under $("$python" --version 2>&1): installed, used and uninstalled"
done
echo "Python wheel $(basename "$wheel"): ok"
