"""Result values of the exports, as the C header names them."""

from enum import IntEnum


class AddResult(IntEnum):
    """Results of add_file (KWADDFILE, KWADDFILETRUE)."""

    DONE = 0  # copied and verified
    FAILED = 1  # any other outcome, "Files are identical" included
    OFFICE_NEWER = 3  # the existing copy is older; nothing copied
    BRIEFCASE_NEWER = 4  # the existing copy is newer; nothing copied
    DIFFERENT_SIZES = 5  # same date and time, different sizes


class ReturnResult(IntEnum):
    """Results of return_file (KWRETURNFILE, KWRETURNFILETRUE)."""

    DONE = 0  # returned, or already identical
    OFFICE_NEWER = 3
    DIFFERENT_SIZES = 5
    FAILED = 6
    IN_USE = 7  # the office file cannot be opened


class CompareResult(IntEnum):
    """Results of compare_files (KWCOMPAREFILES); first file office, second briefcase."""

    OFFICE_NEWER = 3
    BRIEFCASE_NEWER = 4
    DIFFERENT_SIZES = 5
    DIFFERENT_CONTENTS = 8
    FIRST_UNOPENABLE = 9
    SECOND_UNOPENABLE = 10
    IDENTICAL = 11
    OTHER = 255


class Status(IntEnum):
    """The library's status codes, as returned by the directory exports."""

    SUCCESS = 0
    BAD_FILE_NAME = 1
    AT_END_OF_FILE = 2
    FILE_NOT_OPEN = 3
    ERROR_WRITING = 4
    BAD_COMMAND = 5
    FILES_NOT_IDENTICAL = 6
    BAD_PARAMETER = 7
    INVALID_BRIEFCASE_PATH = 8
    NO_DRIVE_IN_PATH = 9
    COPY_FAILED = 10
    FILES_IDENTICAL = 11
    OFFICE_NEWER = 12
    BRIEFCASE_NEWER = 13
    DIFFERENT_SIZES = 14
    DIFFERENT_CONTENTS = 15
    NOT_IN_OFFICE = 16
    DESTINATION_IN_USE = 17
    COPY_CORRUPTED = 18
    NO_ACCESS = 19
    INSUFFICIENT_MEMORY = 20
    UNNAMED_21 = 21
    FIRST_UNOPENABLE = 22
    SECOND_UNOPENABLE = 23
    FAILED = 0xFFFF


def as_enum(enum, value):
    """The member for value, or the plain int when the library gave a value outside the enum."""
    try:
        return enum(value)
    except ValueError:
        return value
