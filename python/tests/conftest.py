"""One library per test run: its drive table is process-wide and read once.

Drive C is a temporary office folder and A a temporary folder for briefcases;
each test works in folders of its own on them. KWDLL_LIBRARY names the library
under test (the build's, or an installed one); without it the SONAME is used.
"""

import itertools
import os

import pytest

import kwdll

_names = itertools.count(1)


class Drives:
    def __init__(self, office, usb):
        self.office = office  # host folder of C:
        self.usb = usb  # host folder of A:

    def fresh(self, stem):
        """A new folder name, unique in this run."""
        return f"{stem}{next(_names)}"

    def office_file(self, name, data, mtime):
        path = os.path.join(self.office, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as handle:
            handle.write(data)
        os.utime(path, (mtime, mtime))
        return path


@pytest.fixture(scope="session")
def drives(tmp_path_factory):
    root = tmp_path_factory.mktemp("drives")
    office, usb = root / "office", root / "usb"
    office.mkdir()
    usb.mkdir()
    return Drives(str(office), str(usb))


@pytest.fixture(scope="session")
def lib(drives):
    return kwdll.Library(drives={"C": drives.office, "A": drives.usb})
