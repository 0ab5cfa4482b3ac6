#!/usr/bin/env bash
# cmake --install into a temporary DESTDIR (prefix /usr): the expected files,
# stripped; C hosts built with the installed pkg-config files and CMake hosts
# built with find_package(kwdll) run against the installed libraries (libkwdll
# and the sync engine libkwsync);
# the Python package, installed with pip, finds it by its SONAME.
source "$(dirname "$0")/common.sh"
skip_when_sanitized "install check"

dest=$work/dest
DESTDIR=$dest cmake --install "$build" --prefix /usr --strip >"$work/install.log"
prefix=$dest/usr
library=$(find "$prefix" -name libkwdll.so.1 -print -quit)
[[ -n $library ]] || fail "libkwdll.so.1 is not installed"
libdir=$(dirname "$library")

for file in "$libdir/libkwdll.so.1.0.0" "$prefix/include/kwdll.h" "$libdir/pkgconfig/kwdll.pc" \
    "$libdir/libkwsync.so.1.0.0" "$prefix/include/kwsync.h" "$libdir/pkgconfig/kwsync.pc" \
    "$libdir/cmake/kwdll/kwdllConfig.cmake" "$libdir/cmake/kwdll/kwdllConfigVersion.cmake" \
    "$libdir/cmake/kwdll/kwdllTargets.cmake" "$prefix/bin/briefcase" "$prefix/bin/arcv" \
    "$prefix/bin/setuprun" "$prefix/share/bash-completion/completions/briefcase" \
    "$prefix/share/bash-completion/completions/arcv"; do
    [[ -f $file ]] || fail "$file is not installed"
done
[[ $(readlink "$libdir/libkwdll.so") == libkwdll.so.1 ]] || fail "libkwdll.so does not link to the SONAME"
[[ $(readlink "$libdir/libkwdll.so.1") == libkwdll.so.1.0.0 ]] || fail "libkwdll.so.1 does not link to the library"
readelf -d "$library" | grep -q 'SONAME.*\[libkwdll.so.1\]' || fail "the library's SONAME is not libkwdll.so.1"
[[ $(readlink "$libdir/libkwsync.so") == libkwsync.so.1 ]] || fail "libkwsync.so does not link to the SONAME"
[[ $(readlink "$libdir/libkwsync.so.1") == libkwsync.so.1.0.0 ]] || fail "libkwsync.so.1 does not link to the library"
readelf -d "$libdir/libkwsync.so.1" | grep -q 'SONAME.*\[libkwsync.so.1\]' || fail "the sync library's SONAME is not libkwsync.so.1"
# Each library exports its header's functions and nothing else.
exports() { nm -D --defined-only "$1" | awk '$2 ~ /^[TW]$/ { print $3 }' | sort; }
[[ $(exports "$library" | wc -l) == 15 ]] || fail "libkwdll.so exports $(exports "$library" | tr '\n' ' ')"
[[ $(exports "$libdir/libkwsync.so.1") == $(grep -oE '\bkwsync_[a-z_]+\(' "$prefix/include/kwsync.h" | tr -d '(' | sort -u) ]] ||
    fail "libkwsync.so exports $(exports "$libdir/libkwsync.so.1" | tr '\n' ' ')"
for binary in "$library" "$libdir/libkwsync.so.1.0.0" "$prefix/bin/briefcase" "$prefix/bin/arcv" "$prefix/bin/setuprun"; do
    if readelf -S "$binary" | grep -q '\.debug_'; then fail "$binary still holds debug info"; fi
done
grep -q "^prefix=/usr$" "$libdir/pkgconfig/kwdll.pc" || fail "kwdll.pc does not name the install prefix"
if find "$dest" -path '*/share/man/*' -print -quit | grep -q .; then
    for page in man1/briefcase.1.gz man1/arcv.1.gz man1/setuprun.1.gz man3/kwdll.3.gz man3/kwsync.3.gz; do
        [[ -f $prefix/share/man/$page ]] || fail "manual page $page is not installed"
    done
fi

# The tree the hosts work on: C: an office folder, A: the briefcase's drive.
mkdir -p "$work/office/WORK" "$work/usb"
echo "quarterly figures" >"$work/office/WORK/REPORT.DOC"
export KWDLL_DRIVES="C=$work/office;A=$work/usb"
check_host_result() {
    local copy=$work/usb/BC/C/WORK/REPORT.DOC
    cmp -s "$work/office/WORK/REPORT.DOC" "$copy" || fail "$1 did not make the briefcase copy"
    rm -rf "$work/usb/BC"
}

# C host through pkg-config. The sysroot maps the .pc file's /usr onto DESTDIR;
# /usr/include and /usr/lib must not be dropped as system folders here.
export PKG_CONFIG_PATH=$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=$dest
export PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 PKG_CONFIG_ALLOW_SYSTEM_LIBS=1
[[ $(pkg-config --modversion kwdll) == 1.0.0 ]] || fail "pkg-config does not find kwdll 1.0.0"
read -r -a flags <<<"$(pkg-config --cflags --libs kwdll)"
cc -std=c11 -Wall -Wextra -Werror "$source_dir/tests/packaging/host/host.c" "${flags[@]}" -o "$work/c-host"
LD_LIBRARY_PATH=$libdir "$work/c-host" || fail "the pkg-config host failed"
[[ $(pkg-config --modversion kwsync) == 1.0.0 ]] || fail "pkg-config does not find kwsync 1.0.0"
read -r -a flags <<<"$(pkg-config --cflags --libs kwsync)"
cc -std=c99 -Wall -Wextra -Werror "$source_dir/tests/packaging/host/sync_host.c" "${flags[@]}" -o "$work/c-sync-host"
LD_LIBRARY_PATH=$libdir "$work/c-sync-host" || fail "the pkg-config sync host failed"
check_host_result "the pkg-config host"

# CMake host through find_package.
cmake -S "$source_dir/tests/packaging/host" -B "$work/cmake-host" -DCMAKE_PREFIX_PATH="$prefix" \
    >"$work/cmake-host.log" || { cat "$work/cmake-host.log"; fail "find_package(kwdll) failed"; }
cmake --build "$work/cmake-host" >>"$work/cmake-host.log" || { cat "$work/cmake-host.log"; fail "the CMake host did not build"; }
LD_LIBRARY_PATH=$libdir "$work/cmake-host/host" || fail "the CMake host failed"
LD_LIBRARY_PATH=$libdir "$work/cmake-host/sync_host" || fail "the CMake sync host failed"
check_host_result "the CMake host"

# Python package: pip-installed from a copy (pip builds inside the source
# folder), then loading the library by its SONAME.
python=""
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -m pip --version >/dev/null 2>&1 && "$candidate" -c 'import setuptools, wheel' 2>/dev/null; then
        python=$candidate
        break
    fi
done
[[ -n $python ]] || fail "no python3 with pip, setuptools and wheel (scripts/install-deps installs them)"
cp -r "$source_dir/python" "$work/python-source"
"$python" -m pip install --quiet --no-deps --no-build-isolation --no-index --disable-pip-version-check \
    --target "$work/site" "$work/python-source" >"$work/pip.log" 2>&1 || { cat "$work/pip.log"; fail "pip install of python/ failed"; }
LD_LIBRARY_PATH=$libdir PYTHONPATH=$work/site PYTHONDONTWRITEBYTECODE=1 KWDLL_LIBRARY= "$python" - <<'PY' || fail "the installed Python package failed"
import kwdll
lib = kwdll.Library()
root = b"A:\\BC\\"
assert lib.version() == 1
assert lib.add_file(root, "C:\\WORK\\REPORT.DOC") is kwdll.AddResult.DONE
assert lib.files_in_briefcase(root) == 1
assert root == b"A:\\BC\\"
print("python host: added and counted through", kwdll.SONAME)
PY
check_host_result "the Python host"
echo "install, pkg-config host, CMake host and Python package: ok"
