"""Two-way sync through libkwsync.so.1 (kwsync.h): sessions, plans, settlements, apply."""

import ctypes
import os
import threading

from ._errors import KwdllError
from ._sync_types import (
    SyncAction,
    SyncError,
    SyncStatus,
    SyncTally,
    _EventFunction,
    _Item,
    _OpenOptions,
    _Options,
    _Tally,
    item_of,
    prefer_of,
    settlement_of,
)

SYNC_SONAME = "libkwsync.so.1"
_READ_ONLY = 0x1

_P = ctypes.c_void_p
_PROTOTYPES = {
    "kwsync_open_ex": (
        ctypes.c_int,
        [ctypes.c_char_p, ctypes.POINTER(_OpenOptions), ctypes.POINTER(_P)],
    ),
    "kwsync_close": (None, [_P]),
    "kwsync_error": (ctypes.c_char_p, [_P]),
    "kwsync_notices": (ctypes.c_char_p, [_P]),
    "kwsync_plan": (ctypes.c_int, [_P, ctypes.POINTER(_Options)]),
    "kwsync_item_count": (ctypes.c_size_t, [_P]),
    "kwsync_item": (ctypes.c_int, [_P, ctypes.c_size_t, ctypes.POINTER(_Item)]),
    "kwsync_conflict_count": (ctypes.c_size_t, [_P]),
    "kwsync_problems": (ctypes.c_char_p, [_P]),
    "kwsync_settle": (ctypes.c_int, [_P, ctypes.c_size_t, ctypes.c_int]),
    "kwsync_apply": (ctypes.c_int, [_P, _EventFunction, ctypes.c_void_p]),
    "kwsync_tally": (ctypes.c_int, [_P, ctypes.POINTER(_Tally)]),
}

# The engine's drive table and handles are process-wide: one call at a time.
# Reentrant, so that an apply callback may look at the session.
_sync_lock = threading.RLock()


def sync_library_path(kwdll_path):
    """Where libkwsync is: KWSYNC_LIBRARY, else beside a libkwdll given by path, else the SONAME."""
    named = os.environ.get("KWSYNC_LIBRARY")
    if named:
        return named
    if kwdll_path is not None and os.sep in kwdll_path:
        beside = os.path.join(os.path.dirname(os.path.realpath(kwdll_path)), SYNC_SONAME)
        if os.path.exists(beside):
            return beside
    return SYNC_SONAME


def load_sync(path):
    try:
        dll = ctypes.CDLL(path)
    except OSError as error:
        raise KwdllError(
            f"cannot load {path}: {error}; install libkwdll1 (it holds {SYNC_SONAME}), "
            "or name it in KWSYNC_LIBRARY"
        ) from None
    exports = {}
    for name, (restype, argtypes) in _PROTOTYPES.items():
        function = getattr(dll, name)
        function.restype = restype
        function.argtypes = argtypes
        exports[name] = function
    return exports


class SyncSession:
    """A briefcase's record held from open to close; use as a context manager.

    plan() walks both sides and returns the items; settle() settles a
    conflict; apply() carries the plan out (nothing is written in a dry run)
    and commits the record, returning the items with their results.
    """

    def __init__(self, exports, root, dry_run=False, wait=None):
        self._x = exports
        self.dry_run = dry_run
        self._items = []
        options = _OpenOptions(_READ_ONLY if dry_run else 0, -1 if wait is None else int(wait))
        handle = _P()
        with _sync_lock:
            opened = self._x["kwsync_open_ex"](root, ctypes.byref(options), ctypes.byref(handle))
            status = SyncStatus(opened)
            if status is not SyncStatus.OK:
                raise SyncError(status, self._x["kwsync_error"](None).decode("latin-1"))
        self._handle = handle
        self.notices = self._x["kwsync_notices"](self._handle).decode("latin-1")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        # A session left open would keep the record locked for other commands.
        if getattr(self, "_handle", None):
            self.close()

    def close(self):
        """Release the record: what apply did not commit is dropped."""
        if self._handle:
            with _sync_lock:
                self._x["kwsync_close"](self._handle)
            self._handle = None

    def _check(self, status):
        status = SyncStatus(status)
        if status not in (SyncStatus.OK, SyncStatus.INCOMPLETE):
            raise SyncError(status, self._x["kwsync_error"](self._handle).decode("latin-1"))
        return status

    def _live(self):
        if not self._handle:
            raise KwdllError("the sync session is closed")
        return self._handle

    def plan(self, add_new=False, delete=False, return_only=False, prefer=None):
        """Plan the sync; the options stay with the plan for apply. Returns the items."""
        options = _Options(
            int(bool(add_new)), int(bool(delete)), int(bool(return_only)), prefer_of(prefer)
        )
        with _sync_lock:
            self._check(self._x["kwsync_plan"](self._live(), ctypes.byref(options)))
            self._items = self._read_items()
            self.problems = self._x["kwsync_problems"](self._handle).decode("latin-1")
        return list(self._items)

    def _read_items(self):
        items = []
        raw = _Item()
        for index in range(self._x["kwsync_item_count"](self._handle)):
            self._check(self._x["kwsync_item"](self._handle, index, ctypes.byref(raw)))
            items.append(item_of(index, raw))
        return items

    @property
    def items(self):
        return list(self._items)

    @property
    def conflicts(self):
        """The conflicts of the record: the planned items whose action is CONFLICT."""
        return [item for item in self._items if item.action is SyncAction.CONFLICT]

    def settle(self, item, how):
        """Settle a conflict (a SyncItem or its index): 'office', 'briefcase', 'both', 'skip'."""
        index = item.index if hasattr(item, "index") else int(item)
        settlement = settlement_of(how)
        planned = self._items[index] if 0 <= index < len(self._items) else None
        stale = planned is None or planned.office_path != getattr(item, "office_path", None)
        if hasattr(item, "office_path") and stale:
            raise KwdllError(f"{item.office_path} is not an item of the current plan")
        with _sync_lock:
            self._check(self._x["kwsync_settle"](self._live(), index, settlement))
        self._items[index].settlement = settlement
        if hasattr(item, "settlement"):
            item.settlement = settlement

    def apply(self, on_event=None):
        """Carry the plan out and commit the record; on_event(item) is called per item done.

        Returns the items with their results; tally() counts them. Conflicts
        that remain are items with result CONFLICT (no exception).
        """

        def event(_user, index, raw):
            if on_event is not None:
                try:
                    on_event(item_of(index, raw.contents))
                except Exception as error:  # never across the C boundary
                    errors.append(error)

        errors = []
        callback = _EventFunction(event)
        with _sync_lock:
            self.status = self._check(self._x["kwsync_apply"](self._live(), callback, None))
            self._items = self._read_items()
        if errors:
            raise errors[0]
        return list(self._items)

    def tally(self):
        raw = _Tally()
        with _sync_lock:
            self._check(self._x["kwsync_tally"](self._live(), ctypes.byref(raw)))
        return SyncTally(*(getattr(raw, name) for name in SyncTally.__dataclass_fields__))
