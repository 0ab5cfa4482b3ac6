"""The package's exception."""


class KwdllError(Exception):
    """The library cannot be loaded, or a path cannot be given to it."""
