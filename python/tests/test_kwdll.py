import ctypes
import os
import pathlib
import threading

import pytest

import kwdll
from kwdll import AddResult, CompareResult, ReturnResult, Status

# An even moment inside the DOS date range (two-second resolution).
MTIME = 1_600_000_000


def test_add_compare_return_count_round_trip(lib, drives):
    root = "A:\\" + drives.fresh("BC")
    work = drives.fresh("WORK")
    office = drives.office_file(f"{work}/REPORT.DOC", b"first draft\n", MTIME)
    copy = os.path.join(drives.usb, root[3:], "C", work, "REPORT.DOC")

    assert lib.add_file(root, f"C:\\{work}\\REPORT.DOC") is AddResult.DONE
    assert open(copy, "rb").read() == b"first draft\n"
    assert os.stat(copy).st_mtime == MTIME
    assert lib.files_in_briefcase(root) == 1
    assert lib.compare_files(root, office, copy) is CompareResult.IDENTICAL
    # An identical copy already there: nothing to do, reported as a failure.
    assert lib.add_file(root, pathlib.Path(office)) is AddResult.FAILED

    # Edited in the briefcase: the copy is newer and goes back to the office.
    with open(copy, "wb") as handle:
        handle.write(b"second draft, longer\n")
    os.utime(copy, (MTIME + 60, MTIME + 60))
    assert lib.compare_files(root, office, copy) is CompareResult.BRIEFCASE_NEWER
    assert lib.add_file(root, office) is AddResult.BRIEFCASE_NEWER
    briefcase_file = f"{root}\\C\\{work}\\REPORT.DOC"
    assert lib.return_file(root, briefcase_file) is ReturnResult.DONE
    assert open(office, "rb").read() == b"second draft, longer\n"
    assert not os.path.exists(copy)
    assert lib.files_in_briefcase(root) == 0


def test_forced_add_replaces_an_older_copy_and_return_reports_a_newer_office(lib, drives):
    root = "A:\\" + drives.fresh("BC")
    name = drives.fresh("NOTE") + ".TXT"
    office = drives.office_file(name, b"v1", MTIME)
    assert lib.add_file(root, office) is AddResult.DONE
    drives.office_file(name, b"v2", MTIME + 120)
    assert lib.add_file(root, office) is AddResult.OFFICE_NEWER
    briefcase_file = f"{root}\\C\\{name}"
    assert lib.return_file(root, briefcase_file) is ReturnResult.OFFICE_NEWER
    assert lib.add_file(root, office, force=True) is AddResult.DONE
    assert lib.compare_files(root, office, briefcase_file) is CompareResult.IDENTICAL


def test_compare_reports_unopenable_files(lib, drives):
    present = drives.office_file(drives.fresh("HERE") + ".TXT", b"x", MTIME)
    assert lib.compare_files("A:\\BC", "C:\\NO\\SUCH.TXT", present) is CompareResult.FIRST_UNOPENABLE
    assert lib.compare_files("A:\\BC", present, "C:\\NO\\SUCH.TXT") is CompareResult.SECOND_UNOPENABLE


@pytest.mark.parametrize("kind", [str, bytes])
def test_root_object_is_unchanged_after_a_call(lib, drives, kind):
    text = "A:\\" + drives.fresh("BC") + "\\"
    root = kind(text) if kind is str else text.encode()
    expected = bytes(bytearray(root)) if kind is bytes else "".join(list(root))
    office = drives.office_file(drives.fresh("R") + ".TXT", b"data", MTIME)
    assert lib.add_file(root, office) is AddResult.DONE
    assert lib.files_in_briefcase(root) == 1
    assert root == expected


def test_raw_export_trims_a_bytes_root_in_place(lib, drives):
    # The trap the package avoids: ctypes hands the export the bytes object's
    # own storage, and the export drops the trailing backslash there.
    root = ("A:\\" + drives.fresh("BC") + "\\").encode()
    lib._dll.KWFILESINBRIEFCASE(root)
    assert root.endswith(b"\0")


def test_host_paths_are_mapped_through_the_drive_table(lib, drives):
    name = drives.fresh("HOST") + ".TXT"
    office = drives.office_file(name, b"h", MTIME)
    assert lib.dos_path(office) == f"C:\\{name}".encode()
    assert lib.dos_path(pathlib.Path(drives.usb) / "BC" / "C") == b"A:\\BC\\C"
    assert lib.dos_path(drives.usb + "/BC/") == b"A:\\BC\\"
    assert lib.dos_path("C:\\WORK\\A.TXT") == b"C:\\WORK\\A.TXT"  # DOS paths pass unchanged
    # A host path outside every mapped folder is refused before any call.
    with pytest.raises(kwdll.KwdllError, match="no mapped drive"):
        lib.add_file("A:\\BC", "/proc/version")
    with pytest.raises(ValueError):
        lib.add_file("A:\\BC", "C:\\A.TXT\0.EXE")
    with pytest.raises(TypeError):
        lib.add_file("A:\\BC", 7)


def test_directory_exports(lib, drives):
    folder = drives.fresh("DIR")
    assert lib.create_directory(f"C:\\{folder}\\SUB\\") is Status.SUCCESS
    assert os.path.isdir(os.path.join(drives.office, folder, "SUB"))
    assert lib.remove_directory(f"C:\\{folder}\\SUB") is Status.SUCCESS
    assert lib.remove_directory(f"C:\\{folder}\\SUB") is Status.BAD_PARAMETER
    assert lib.disk_space_free("C:\\") > 0
    assert lib.disk_space_free("Q:\\") == 0  # not mapped
    doomed = drives.office_file(drives.fresh("DEL") + ".TXT", b"", MTIME)
    lib.delete_file(doomed)
    assert not os.path.exists(doomed)
    assert lib.version() == 1


def test_add_subdirectories_and_cleanup(lib, drives):
    root = "A:\\" + drives.fresh("BC")
    top = drives.fresh("TREE")
    # The directory's own files stay out; the pattern selects folders and files.
    for name in ("TOP.TXT", "ONE/A.TXT", "ONE/B.DOC", "ONE/TWO/C.TXT"):
        drives.office_file(f"{top}/{name}", name.encode(), MTIME)
    assert lib.add_subdirectories(root, f"C:\\{top}", "*") is Status.SUCCESS
    assert lib.files_in_briefcase(root) == 3
    os.makedirs(os.path.join(drives.usb, root[3:], "EMPTY", "DEEPER"))
    assert lib.cleanup_briefcase(root) is Status.SUCCESS
    assert not os.path.exists(os.path.join(drives.usb, root[3:], "EMPTY"))
    assert lib.files_in_briefcase(root) == 3


def test_library_errors(lib, drives, tmp_path):
    with pytest.raises(kwdll.KwdllError, match="cannot load"):
        kwdll.Library(path=tmp_path / "libkwdll.so.1")
    # The table of a library in use cannot change under it.
    with pytest.raises(kwdll.KwdllError, match="read once"):
        kwdll.Library(path=os.environ.get("KWDLL_LIBRARY"), drives={"C": str(tmp_path)})
    with pytest.raises(kwdll.KwdllError, match="absolute"):
        kwdll.Library(path=os.environ.get("KWDLL_LIBRARY"), drives={"C": "relative/dir"})


def test_calls_from_several_threads_do_not_overlap(lib, drives):
    # The library's transfer buffers and current directories are shared; the
    # package lets one call in at a time, so every copy still verifies.
    root = "A:\\" + drives.fresh("BC")
    names = [f"{drives.fresh('T')}.BIN" for _ in range(48)]
    for index, name in enumerate(names):
        drives.office_file(name, bytes([index]) * 200_000, MTIME)
    results = {}

    def add(part):
        for name in part:
            results[name] = lib.add_file(root, f"C:\\{name}")

    threads = [threading.Thread(target=add, args=(names[i::4],)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert set(results.values()) == {AddResult.DONE}
    assert lib.files_in_briefcase(root) == len(names)
