"""Python bindings for the KWDLL briefcase library (libkwdll.so.1), over ctypes."""

from ._errors import KwdllError
from ._library import SONAME, Library
from ._paths import is_native
from ._results import AddResult, CompareResult, ReturnResult, Status

__all__ = [
    "AddResult",
    "CompareResult",
    "KwdllError",
    "Library",
    "ReturnResult",
    "SONAME",
    "Status",
    "is_native",
]
