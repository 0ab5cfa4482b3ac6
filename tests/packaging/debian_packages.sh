#!/usr/bin/env bash
# cpack builds the three Debian packages; their contents and relations are
# those of a Debian library: libkwdll1, libkwdll-dev, kwsuite.
source "$(dirname "$0")/common.sh"
skip_when_sanitized "Debian package check"
command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }

package_file() {
    local found=("$work/out/$1"_*.deb)
    [[ -f ${found[0]} ]] || fail "no package $1 was built: $(ls "$work/out")"
    echo "${found[0]}"
}
contents() {
    dpkg-deb --contents "$1" | awk '{ print $6 ($7 == "->" ? " -> " $8 : "") }'
}
expect() { # package file, then extended regular expressions, one per expected entry
    local deb=$1 listing
    shift
    listing=$(contents "$deb")
    for pattern in "$@"; do
        grep -Eq "^$pattern\$" <<<"$listing" || fail "$(basename "$deb") lacks $pattern; it holds:
$listing"
    done
}

library=$(package_file libkwdll1)
development=$(package_file libkwdll-dev)
tools=$(package_file kwsuite)
# Libraries in Debian's multiarch folder, as GNUInstallDirs gives for /usr.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
[[ -n $multiarch ]] || skip "no multiarch triplet (dpkg-architecture)"
lib="\./usr/lib/$multiarch"

expect "$library" "$lib/libkwdll\.so\.1\.0\.0" "$lib/libkwdll\.so\.1 -> libkwdll\.so\.1\.0\.0" \
    "$lib/libkwsync\.so\.1\.0\.0" "$lib/libkwsync\.so\.1 -> libkwsync\.so\.1\.0\.0"
expect "$development" "\./usr/include/kwsync\.h" "$lib/libkwsync\.so -> libkwsync\.so\.1" \
    "$lib/pkgconfig/kwsync\.pc"
expect "$development" "\./usr/include/kwdll\.h" "$lib/libkwdll\.so -> libkwdll\.so\.1" \
    "$lib/pkgconfig/kwdll\.pc" "$lib/cmake/kwdll/kwdllConfig\.cmake" \
    "$lib/cmake/kwdll/kwdllConfigVersion\.cmake" "$lib/cmake/kwdll/kwdllTargets.*\.cmake"
expect "$tools" "\./usr/bin/briefcase" "\./usr/bin/arcv" "\./usr/bin/setuprun" \
    "\./usr/share/bash-completion/completions/briefcase" "\./usr/share/bash-completion/completions/arcv"
if [[ -d $build/docs/man && -n $(ls "$build"/docs/man/*.gz 2>/dev/null) ]]; then
    expect "$development" "\./usr/share/man/man3/kwdll\.3\.gz" "\./usr/share/man/man3/kwsync\.3\.gz"
    expect "$tools" "\./usr/share/man/man1/briefcase\.1\.gz" "\./usr/share/man/man1/arcv\.1\.gz" \
        "\./usr/share/man/man1/setuprun\.1\.gz"
fi
# Each file in exactly one package: the library alone in libkwdll1, nothing of it in the tools.
if contents "$library" | grep -Eq 'include|pkgconfig|cmake|bin/'; then fail "libkwdll1 holds development files or programs"; fi
if contents "$tools" | grep -Eq 'libkwdll|include'; then fail "kwsuite holds library files"; fi

dpkg-deb -f "$development" Depends | grep -Eq '(^|, )libkwdll1 \(= 1\.0\.0\)' ||
    fail "libkwdll-dev does not depend on libkwdll1 (= 1.0.0): $(dpkg-deb -f "$development" Depends)"
dpkg-deb -f "$library" Depends | grep -q 'libc6' || fail "libkwdll1 names no shared-library dependencies"
[[ $(dpkg-deb -f "$library" Section) == libs ]] || fail "libkwdll1 is not in section libs"
dpkg-deb -e "$library" "$work/control"
grep -Eq '^libkwdll 1 libkwdll1 \(>= 1\.0\.0\)$' "$work/control/shlibs" || fail "libkwdll1 has no shlibs entry"
grep -Eq '^libkwsync 1 libkwdll1 \(>= 1\.0\.0\)$' "$work/control/shlibs" || fail "libkwdll1 has no shlibs entry for libkwsync"
grep -q 'ldconfig' "$work/control/triggers" || fail "libkwdll1 does not trigger ldconfig"

# What apt show prints: each package its own summary line, then an extended
# description whose lines start with one space (two would show verbatim), no
# longer than 80 columns, paragraphs parted by " ."; kwsuite's names two-way sync.
summaries=""
for deb in "$library" "$development" "$tools"; do
    description=$(dpkg-deb -f "$deb" Description)
    summary=$(head -n1 <<<"$description")
    extended=$(tail -n +2 <<<"$description")
    [[ -n $summary && $summary != *"built using CMake"* && ${#summary} -le 80 ]] ||
        fail "$(basename "$deb") has the summary '$summary'"
    [[ $(wc -l <<<"$extended") -ge 2 ]] || fail "$(basename "$deb") has no extended description"
    bad=$(grep -Ev '^( [^ ].*| \.)$' <<<"$extended" || true)
    [[ -z $bad ]] || fail "$(basename "$deb") has description lines apt shows badly:
$bad"
    while IFS= read -r line; do
        ((${#line} <= 80)) || fail "$(basename "$deb") has a description line over 80 columns: $line"
    done <<<"$description"
    summaries+="$summary"$'\n'
done
[[ $(sort -u <<<"$summaries" | grep -c .) == 3 ]] || fail "the packages share a summary:
$summaries"
dpkg-deb -f "$tools" Description | grep -qi 'two-way' || fail "kwsuite's description does not mention two-way sync"

dpkg-deb -x "$library" "$work/root"
dpkg-deb -x "$development" "$work/dev"
dpkg-deb -x "$tools" "$work/root"
# The development files name the folder the libraries are in.
grep -qx "libdir=\${prefix}/lib/$multiarch" "$work/dev/usr/lib/$multiarch/pkgconfig/kwdll.pc" ||
    fail "kwdll.pc does not name lib/$multiarch: $(grep libdir "$work/dev/usr/lib/$multiarch/pkgconfig/kwdll.pc")"
grep -q "lib/$multiarch/libkwdll\.so" "$work/dev/usr/lib/$multiarch/cmake/kwdll/"kwdllTargets-*.cmake ||
    fail "the CMake package does not name lib/$multiarch/libkwdll.so"
# The three programs as installed say their version the same way.
for program in briefcase arcv setuprun; do
    said=$(LD_LIBRARY_PATH=$work/root/usr/lib/$multiarch "$work/root/usr/bin/$program" --version) ||
        fail "$program --version failed"
    [[ $said =~ ^$program\ 1\.0\.0($|\ ) ]] || fail "$program --version said '$said'"
done

# What the packages install is stripped.
while read -r binary; do
    if readelf -S "$binary" | grep -q '\.debug_'; then fail "$binary in the package holds debug info"; fi
done < <(find "$work/root" -type f \( -name 'libkwdll.so.*' -o -name 'libkwsync.so.*' -o -path '*/bin/*' \))
echo "Debian packages: $(basename "$library") $(basename "$development") $(basename "$tools"): ok"
