#!/usr/bin/env python3
"""Writes the kwdll wheel (pure Python, py3-none-any) from python/.

    make_wheel.py SOURCE_DIR OUT_DIR [--version X.Y.Z]

Standard library only: a wheel is a zip of the package and a .dist-info
folder (METADATA, WHEEL, RECORD), so the build needs neither network nor the
`wheel` or `build` packages, and `pip install FILE` works in any venv. The
metadata comes from pyproject.toml; --version makes the build fail when that
file and the project disagree. Entries are sorted and dated 1980-01-01 (or
SOURCE_DATE_EPOCH), so the same sources give the same bytes.
"""

import argparse
import base64
import hashlib
import os
import pathlib
import re
import sys
import time
import zipfile

PACKAGE = "kwdll"
TAG = "py3-none-any"


def read_project(pyproject):
    """The [project] table of pyproject.toml."""
    text = pyproject.read_text(encoding="utf-8")
    try:
        import tomllib  # Python 3.11+
    except ModuleNotFoundError:
        return _read_project_plain(text)
    return tomllib.loads(text)["project"]


def _read_project_plain(text):
    # Before 3.11: the [project] table's one-line `key = "text"` and
    # `key = ["text", ...]` entries, which is all this pyproject.toml holds.
    project, inside = {}, False
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("["):
            inside = line == "[project]"
            continue
        match = re.fullmatch(r'([A-Za-z_-]+)\s*=\s*(".*"|\[.*\])', line)
        if inside and match:
            key, value = match.groups()
            strings = re.findall(r'"((?:[^"\\]|\\.)*)"', value)
            project[key] = strings if value.startswith("[") else strings[0]
    return project


def metadata(project, readme):
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {project['name']}",
        f"Version: {project['version']}",
        f"Summary: {project['description']}",
    ]
    if "requires-python" in project:
        lines.append(f"Requires-Python: {project['requires-python']}")
    lines += [f"Classifier: {c}" for c in project.get("classifiers", [])]
    lines.append("Description-Content-Type: text/markdown")
    return "\n".join(lines) + "\n\n" + readme


def record_hash(data):
    digest = hashlib.sha256(data).digest()
    return "sha256=" + base64.urlsafe_b64encode(digest).rstrip(b"=").decode("ascii")


def package_files(source):
    """(name in the wheel, bytes) of the package's files, sorted."""
    root = source / PACKAGE
    files = []
    for path in sorted(root.rglob("*")):
        if path.is_file() and "__pycache__" not in path.parts and path.suffix != ".pyc":
            files.append((path.relative_to(source).as_posix(), path.read_bytes()))
    return files


def entry_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        return (1980, 1, 1, 0, 0, 0)
    stamp = time.gmtime(max(int(epoch), 315532800))  # zip dates start in 1980
    return stamp[:6]


def write_wheel(source, out_dir, expected_version=None):
    project = read_project(source / "pyproject.toml")
    name, version = project["name"], project["version"]
    if expected_version is not None and version != expected_version:
        raise SystemExit(
            f"make_wheel: pyproject.toml says version {version}, the project {expected_version}"
        )
    dist_info = f"{name}-{version}.dist-info"
    readme = (source / project.get("readme", "README.md")).read_text(encoding="utf-8")
    entries = package_files(source)
    entries += [
        (f"{dist_info}/METADATA", metadata(project, readme).encode("utf-8")),
        (
            f"{dist_info}/WHEEL",
            (
                "Wheel-Version: 1.0\nGenerator: kwsuite make_wheel.py\n"
                f"Root-Is-Purelib: true\nTag: {TAG}\n"
            ).encode("ascii"),
        ),
        (f"{dist_info}/top_level.txt", f"{PACKAGE}\n".encode("ascii")),
    ]
    record = "".join(f"{n},{record_hash(d)},{len(d)}\n" for n, d in entries)
    record += f"{dist_info}/RECORD,,\n"
    entries.append((f"{dist_info}/RECORD", record.encode("utf-8")))

    out_dir.mkdir(parents=True, exist_ok=True)
    wheel = out_dir / f"{name}-{version}-{TAG}.whl"
    partial = wheel.with_name(wheel.name + ".part")
    stamp = entry_time()
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as archive:
        for entry_name, data in entries:
            info = zipfile.ZipInfo(entry_name, stamp)
            info.external_attr = 0o644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    # Replaced whole: pip never sees half a wheel.
    os.replace(partial, wheel)
    return wheel


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", type=pathlib.Path, help="the python/ folder")
    parser.add_argument("out_dir", type=pathlib.Path, help="where the .whl goes")
    parser.add_argument("--version", help="the version pyproject.toml must give")
    args = parser.parse_args(argv)
    print(write_wheel(args.source, args.out_dir, args.version))


if __name__ == "__main__":
    main(sys.argv[1:])
