"""The values and structures of kwsync.h, as Python enums, dataclasses and ctypes structures."""

import ctypes
from dataclasses import dataclass
from enum import IntEnum
from typing import Optional

from ._errors import KwdllError


class SyncStatus(IntEnum):
    """What a kwsync call says (kwsync_status)."""

    OK = 0
    BAD_ARGUMENT = 1
    NO_BRIEFCASE = 2
    RECORD_BUSY = 3
    RECORD_UNUSABLE = 4
    JOURNAL_UNUSABLE = 5
    NOT_PLANNED = 6
    INCOMPLETE = 7  # applied; conflicts or failures remain
    NO_MEMORY = 8
    INTERNAL = 9


class SyncAction(IntEnum):
    """What the plan found for an item (kwsync_action)."""

    SAME = 0
    RECORD_ONLY = 1
    REFRESH = 2
    RETURN = 3
    CONFLICT = 4
    NEW = 5
    CREATE = 6
    DELETED_IN_OFFICE = 7
    DELETED_IN_BRIEFCASE = 8
    FORGET = 9


class SyncResult(IntEnum):
    """What apply did with an item (kwsync_result); NONE before apply."""

    NONE = 0
    SAME = 1
    RECORDED = 2
    REFRESH = 3
    RETURN = 4
    ADD = 5
    CREATE = 6
    KEPT_BOTH = 7
    CONFLICT = 8
    NEW = 9
    DELETED_IN_OFFICE = 10
    DELETED_IN_BRIEFCASE = 11
    DELETE = 12
    FORGET = 13
    FAILED = 14
    RENAMED = 15  # a copy renamed on the road: the office file renamed to match


class Settlement(IntEnum):
    """How a conflict is settled before apply (kwsync_settlement)."""

    UNDECIDED = 0
    KEEP_OFFICE = 1
    KEEP_BRIEFCASE = 2
    KEEP_BOTH = 3
    SKIP = 4


class Prefer(IntEnum):
    NONE = 0
    OFFICE = 1
    BRIEFCASE = 2


_SETTLEMENT_WORDS = {
    "office": Settlement.KEEP_OFFICE,
    "briefcase": Settlement.KEEP_BRIEFCASE,
    "both": Settlement.KEEP_BOTH,
    "skip": Settlement.SKIP,
    "undecided": Settlement.UNDECIDED,
}


def settlement_of(how):
    """A Settlement from itself or a word: office, briefcase, both, skip, undecided."""
    if isinstance(how, Settlement):
        return how
    try:
        return _SETTLEMENT_WORDS[how]
    except (KeyError, TypeError):
        words = sorted(_SETTLEMENT_WORDS)
        raise ValueError(f"a settlement is one of {words}, not {how!r}") from None


def prefer_of(prefer):
    """Prefer from None, a Prefer, "office" or "briefcase"."""
    if prefer is None:
        return Prefer.NONE
    if isinstance(prefer, Prefer):
        return prefer
    if prefer in ("office", "briefcase"):
        return Prefer[prefer.upper()]
    raise ValueError(f"prefer is None, 'office' or 'briefcase', not {prefer!r}")


class SyncError(KwdllError):
    """A kwsync call refused: status (SyncStatus) and the library's reason."""

    def __init__(self, status, reason):
        super().__init__(f"{status.name.lower().replace('_', ' ')}: {reason}")
        self.status = status
        self.reason = reason


@dataclass(frozen=True)
class Stamp:
    """One side of a file as the plan saw it: packed DOS date and time, size, and as text."""

    date: int
    time: int
    size: int
    text: str  # "YYYY-MM-DD hh:mm:ss"


@dataclass
class SyncItem:
    """One planned item; result and result_text are filled by apply."""

    index: int
    action: SyncAction
    is_folder: bool
    office_path: str
    briefcase_path: str
    office: Optional[Stamp]  # None: no office file (or a folder item)
    briefcase: Optional[Stamp]
    reason: str
    settlement: Settlement = Settlement.UNDECIDED
    result: SyncResult = SyncResult.NONE
    result_text: str = ""
    # A rename on the road is a deletion and a creation, each the other's partner (an index).
    rename_partner: Optional[int] = None


@dataclass(frozen=True)
class SyncTally:
    same: int
    recorded: int
    refreshed: int
    returned: int
    added: int
    created: int
    kept_both: int
    conflicts: int
    new_files: int
    new_folders: int
    deletions_not_carried: int
    deleted: int
    forgotten: int
    failed: int
    renamed: int


# ctypes mirrors of the header's structures -------------------------------


class _Options(ctypes.Structure):
    _fields_ = [
        ("add_new", ctypes.c_int32),
        ("carry_deletions", ctypes.c_int32),
        ("return_only", ctypes.c_int32),
        ("prefer", ctypes.c_int),
    ]


class _OpenOptions(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_uint32), ("wait_seconds", ctypes.c_int32)]


class _Stamp(ctypes.Structure):
    _fields_ = [
        ("present", ctypes.c_int32),
        ("date", ctypes.c_uint16),
        ("time", ctypes.c_uint16),
        ("size", ctypes.c_uint64),
        ("text", ctypes.c_char * 20),
    ]


class _Item(ctypes.Structure):
    _fields_ = [
        ("action", ctypes.c_int),
        ("is_folder", ctypes.c_int32),
        ("office_path", ctypes.c_char_p),
        ("briefcase_path", ctypes.c_char_p),
        ("office", _Stamp),
        ("briefcase", _Stamp),
        ("reason", ctypes.c_char_p),
        ("settlement", ctypes.c_int),
        ("result", ctypes.c_int),
        ("result_text", ctypes.c_char_p),
        ("rename_partner", ctypes.c_int64),
    ]


class _Tally(ctypes.Structure):
    _fields_ = [(name, ctypes.c_uint64) for name in SyncTally.__dataclass_fields__]


_EventFunction = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(_Item))


def _text(raw):
    return (raw or b"").decode("latin-1")


def _stamp(raw):
    if not raw.present:
        return None
    return Stamp(raw.date, raw.time, raw.size, _text(raw.text))


def item_of(index, raw):
    """A SyncItem copied out of the library's kwsync_item."""
    return SyncItem(
        index=index,
        action=SyncAction(raw.action),
        is_folder=bool(raw.is_folder),
        office_path=_text(raw.office_path),
        briefcase_path=_text(raw.briefcase_path),
        office=_stamp(raw.office),
        briefcase=_stamp(raw.briefcase),
        reason=_text(raw.reason),
        settlement=Settlement(raw.settlement),
        result=SyncResult(raw.result),
        result_text=_text(raw.result_text),
        rename_partner=None if raw.rename_partner < 0 else raw.rename_partner,
    )
