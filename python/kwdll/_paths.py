"""Drive table and the turning of host paths into DOS paths, as the briefcase command does."""

import os

from ._errors import KwdllError

_NATIVE_PREFIXES = ("/", "./", "../", "~")


def parse_drive_table(text):
    """{letter: host directory} from KWDLL_DRIVES text; empty or None means C=/."""
    table = {}
    if text is None or not text.strip(" \t"):
        return {"C": "/"}
    for entry in text.split(";"):
        entry = entry.strip(" \t")
        if not entry:
            continue
        if len(entry) < 3 or entry[1] != "=":
            raise KwdllError(f"drive entry {entry!r} is not of the form X=/directory")
        letter, directory = entry[0].upper(), entry[2:]
        if not ("A" <= letter <= "Z"):
            raise KwdllError(f"drive entry {entry!r} does not start with a drive letter")
        if not directory.startswith("/") or "\0" in directory:
            raise KwdllError(f"drive entry {entry!r} does not name an absolute directory")
        if letter in table:
            raise KwdllError(f"drive {letter}: is mapped twice")
        table[letter] = _normalise_root(directory)
    return table


def format_drive_table(drives):
    """KWDLL_DRIVES text for a {letter: directory} mapping."""
    entries = []
    for letter, directory in drives.items():
        directory = os.fspath(directory)
        if len(letter) != 1 or not letter.isascii() or not letter.isalpha():
            raise KwdllError(f"{letter!r} is not a drive letter")
        if not os.path.isabs(directory) or ";" in directory or "\0" in directory:
            raise KwdllError(f"drive {letter}: {directory!r} is not an absolute directory")
        entries.append(f"{letter.upper()}={directory}")
    text = ";".join(entries)
    parse_drive_table(text)  # letters mapped twice
    return text


def _normalise_root(directory):
    while "//" in directory:
        directory = directory.replace("//", "/")
    return directory.rstrip("/") or "/"


def _holds(root, path):
    if root == "/":
        return 1
    if path == root or path.startswith(root + "/"):
        return len(root)
    return 0


def _dos_of_host(host, table):
    best, best_length, rest = None, 0, ""
    for letter, root in sorted(table.items()):
        for form in (root, os.path.realpath(root)):
            length = _holds(form, host)
            if length > best_length:
                best, best_length, rest = letter, length, host[length:]
    if best is None:
        return None
    return best + ":\\" + "\\".join(piece for piece in rest.split("/") if piece)


def is_native(text):
    """True for host paths: starting with '/', './', '../' or '~', or '.' and '..'."""
    return text.startswith(_NATIVE_PREFIXES) or text in (".", "..")


def host_to_dos(path, table):
    """The DOS path of a host path on a mapped drive; KwdllError when no drive holds it."""
    trailing = path.endswith("/") or path in (".", "..")
    host = os.path.abspath(os.path.expanduser(path))
    dos = _dos_of_host(host, table)
    if dos is None:
        dos = _dos_of_host(os.path.realpath(host), table)
    if dos is None:
        raise KwdllError(
            f"{host} lies on no mapped drive; map a drive that holds it "
            "(drives= or KWDLL_DRIVES='X=/absolute/dir')"
        )
    if trailing and not dos.endswith("\\"):
        dos += "\\"
    return dos


def dos_argument(path, table):
    """The bytes to pass to the library for a path argument.

    str and bytes are DOS paths unless they look like host paths; os.PathLike
    objects are always host paths.
    """
    if isinstance(path, (str, bytes)):
        text = os.fsdecode(path)
        if is_native(text):
            path = os.fsencode(host_to_dos(text, table))
        elif isinstance(path, str):
            path = os.fsencode(path)
    elif isinstance(path, os.PathLike):
        path = os.fsencode(host_to_dos(os.fsdecode(os.fspath(path)), table))
    else:
        raise TypeError(f"a path must be str, bytes or os.PathLike, not {type(path).__name__}")
    if b"\0" in path:
        raise ValueError("a path must not hold a NUL character")
    return bytes(path)
