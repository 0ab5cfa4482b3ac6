"""Loading libkwdll.so.1 and calling its exports."""

import ctypes
import os
import threading

from ._errors import KwdllError
from ._paths import dos_argument, format_drive_table, is_native, parse_drive_table
from ._results import AddResult, CompareResult, ReturnResult, Status, as_enum
from ._sync import SyncSession, load_sync, sync_library_path
from ._sync_types import prefer_of

SONAME = "libkwdll.so.1"

_c_root = ctypes.c_char_p  # given a private buffer, never the caller's object
_c_text = ctypes.c_char_p
_PROTOTYPES = {
    "WEP": (ctypes.c_uint16, [ctypes.c_uint16]),
    "KWFILESINBRIEFCASE": (ctypes.c_uint32, [_c_root]),
    "KWADDSUBDIRECTORIES": (ctypes.c_uint16, [_c_root, _c_text, _c_text]),
    "KWDISKSPACEFREE": (ctypes.c_uint32, [_c_text]),
    "KWCLEANUPBRIEFCASE": (ctypes.c_uint16, [_c_root]),
    "KWDELETEFILE": (None, [_c_text]),
    "KWREMOVEDIRECTORY": (ctypes.c_uint16, [_c_text]),
    "KWCREATEDIRECTORY": (ctypes.c_uint16, [_c_text]),
    "KWCOMPAREFILES": (ctypes.c_uint16, [_c_root, _c_text, _c_text]),
    "KWRETURNFILETRUE": (ctypes.c_uint16, [_c_root, _c_text]),
    "KWRETURNFILE": (ctypes.c_uint16, [_c_root, _c_text]),
    "KWADDFILETRUE": (ctypes.c_uint16, [_c_root, _c_text]),
    "KWADDFILE": (ctypes.c_uint16, [_c_root, _c_text]),
    "KWDLLVERSION": (ctypes.c_uint16, []),
    "KWDLLINIT": (None, []),
}

# The drive table lives in the library, once per process: the text each
# loaded library file was given.
_tables_in_use = {}

# The library's last status, transfer buffers and current directories are
# shared, and ctypes releases the GIL during a call: one call at a time.
_call_lock = threading.Lock()


def _load(path):
    try:
        return ctypes.CDLL(path)
    except OSError as error:
        raise KwdllError(
            f"cannot load {path}: {error}; install libkwdll1, or give the library's path "
            "as Library(path=...) or KWDLL_LIBRARY"
        ) from None


class Library:
    """The exports of one loaded libkwdll.

    path: the library file; default KWDLL_LIBRARY, else the SONAME through the
    dynamic loader's search. drives: {letter: host directory}, installed as
    KWDLL_DRIVES before the library first reads it; default the table already
    in KWDLL_DRIVES (C=/ when unset).
    """

    def __init__(self, path=None, drives=None):
        path = os.fspath(path) if path is not None else os.environ.get("KWDLL_LIBRARY") or SONAME
        self._path = path
        self._sync_exports = None
        self._dll = _load(path)
        key = self._identity(path)
        if drives is not None:
            text = format_drive_table(drives)
            previous = _tables_in_use.get(key)
            if previous is not None and previous != text:
                raise KwdllError(
                    "the drive table is read once per process; this library already uses "
                    f"KWDLL_DRIVES={previous!r}"
                )
            os.environ["KWDLL_DRIVES"] = text
        text = _tables_in_use.setdefault(key, os.environ.get("KWDLL_DRIVES", ""))
        self.drives = parse_drive_table(text)
        self._exports = {}
        for name, (restype, argtypes) in _PROTOTYPES.items():
            function = getattr(self._dll, name)
            function.restype = restype
            function.argtypes = argtypes
            self._exports[name] = function

    def _call(self, name, *arguments):
        with _call_lock:
            return self._exports[name](*arguments)

    def _identity(self, path):
        # The same file loaded under two names is one library with one table.
        handle = getattr(self._dll, "_handle", None)
        return handle if handle is not None else os.path.realpath(path)

    # Paths -----------------------------------------------------------------

    def dos_path(self, path):
        """The DOS path (bytes) the library is given for a path argument."""
        return dos_argument(path, self.drives)

    def _root(self, root):
        # The exports drop a trailing backslash in place: hand them a copy.
        return ctypes.create_string_buffer(self.dos_path(root))

    # Exports ---------------------------------------------------------------

    def add_file(self, root, office_file, force=False):
        """Copy an office file into the briefcase, verified (AddResult)."""
        export = "KWADDFILETRUE" if force else "KWADDFILE"
        return as_enum(AddResult, self._call(export, self._root(root), self.dos_path(office_file)))

    def return_file(self, root, briefcase_file, force=False):
        """Bring a briefcase copy back to the office and remove it (ReturnResult)."""
        export = "KWRETURNFILETRUE" if force else "KWRETURNFILE"
        value = self._call(export, self._root(root), self.dos_path(briefcase_file))
        return as_enum(ReturnResult, value)

    def compare_files(self, root, office_file, briefcase_file):
        """Compare by date and time, size, then contents (CompareResult)."""
        value = self._call(
            "KWCOMPAREFILES",
            self._root(root),
            self.dos_path(office_file),
            self.dos_path(briefcase_file),
        )
        return as_enum(CompareResult, value)

    def files_in_briefcase(self, root):
        """The number of files the briefcase holds."""
        return self._call("KWFILESINBRIEFCASE", self._root(root))

    def add_subdirectories(self, root, office_directory, pattern):
        """Add the matching files of every subdirectory (Status: SUCCESS or BAD_PARAMETER)."""
        value = self._call(
            "KWADDSUBDIRECTORIES",
            self._root(root),
            self.dos_path(office_directory),
            self._pattern(pattern),
        )
        return as_enum(Status, value)

    def cleanup_briefcase(self, root):
        """Remove the briefcase's empty directories (Status)."""
        return as_enum(Status, self._call("KWCLEANUPBRIEFCASE", self._root(root)))

    def create_directory(self, path):
        """Create the directory that would hold path (end with a separator for path itself)."""
        return as_enum(Status, self._call("KWCREATEDIRECTORY", self.dos_path(path)))

    def remove_directory(self, path):
        """Remove an empty directory (Status)."""
        return as_enum(Status, self._call("KWREMOVEDIRECTORY", self.dos_path(path)))

    def disk_space_free(self, path):
        """Free bytes of the drive path names, as DOS reports them; 0 for an invalid drive."""
        return self._call("KWDISKSPACEFREE", self.dos_path(path))

    def delete_file(self, path):
        """Delete a file that can be opened for reading."""
        self._call("KWDELETEFILE", self.dos_path(path))

    def version(self):
        """The library's version (1)."""
        return self._call("KWDLLVERSION")

    def init(self):
        """KWDLLINIT: no effect."""
        self._call("KWDLLINIT")

    # Sync (libkwsync.so.1, loaded on first use) ---------------------------

    def open_sync(self, root, dry_run=False, wait=None):
        """A SyncSession on the briefcase at root (a DOS root or a host folder).

        dry_run: the record is only read and apply writes nothing. wait:
        seconds to wait for another command's hold on the record (default 60).
        Raises SyncError (status and reason) when the briefcase or its record
        cannot be used.
        """
        if self._sync_exports is None:
            self._sync_exports = load_sync(sync_library_path(self._path))
        return SyncSession(self._sync_exports, self._sync_root(root), dry_run=dry_run, wait=wait)

    def sync(self, root, dry_run=True, prefer=None, delete=False, add_new=False, return_only=False):
        """Plan and apply a sync in one go; the items with their results.

        As briefcase sync [--dry-run] [--prefer ...] [--delete] [--add-new]: by
        default a dry run. Conflicts are settled only by prefer here; settle
        them one by one through open_sync.
        """
        prefer_of(prefer)  # a wrong word before the record is held
        with self.open_sync(root, dry_run=dry_run) as session:
            session.plan(add_new=add_new, delete=delete, return_only=return_only, prefer=prefer)
            return session.apply()

    @staticmethod
    def _sync_root(root):
        # A host folder goes as it is: the engine gives its parent a drive letter.
        host = isinstance(root, os.PathLike)
        if isinstance(root, (str, bytes)):
            host = is_native(os.fsdecode(root))
        if host:
            text = os.path.expanduser(os.fsdecode(os.fspath(root)))
            root = os.fsencode(os.path.abspath(text))
        elif isinstance(root, str):
            root = os.fsencode(root)
        elif not isinstance(root, bytes):
            raise TypeError(f"a root must be str, bytes or os.PathLike, not {type(root).__name__}")
        if b"\0" in root:
            raise ValueError("a path must not hold a NUL character")
        return bytes(root)

    @staticmethod
    def _pattern(pattern):
        pattern = os.fsencode(pattern)
        if b"\0" in pattern:
            raise ValueError("a pattern must not hold a NUL character")
        return pattern
