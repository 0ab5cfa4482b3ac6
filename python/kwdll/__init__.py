"""Python bindings for the KWDLL briefcase library (libkwdll.so.1) and its sync engine
(libkwsync.so.1), over ctypes."""

from ._errors import KwdllError
from ._library import SONAME, Library
from ._paths import is_native
from ._results import AddResult, CompareResult, ReturnResult, Status
from ._sync import SYNC_SONAME, SyncSession
from ._sync_types import (
    Prefer,
    Settlement,
    Stamp,
    SyncAction,
    SyncError,
    SyncItem,
    SyncResult,
    SyncStatus,
    SyncTally,
)

__all__ = [
    "AddResult",
    "CompareResult",
    "KwdllError",
    "Library",
    "Prefer",
    "ReturnResult",
    "SONAME",
    "SYNC_SONAME",
    "Settlement",
    "Stamp",
    "Status",
    "SyncAction",
    "SyncError",
    "SyncItem",
    "SyncResult",
    "SyncSession",
    "SyncStatus",
    "SyncTally",
    "is_native",
]
