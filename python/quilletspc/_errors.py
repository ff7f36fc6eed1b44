"""The exceptions of quilletspc: Error, and its OSError flavours where the cause is the system's."""

import errno as _errno

# HRESULT facility of system errors: 0x8007xxxx carries a Windows error code.
_SYSTEM_FACILITY = 0x80070000
_WINDOWS_TO_ERRNO = {
    2: _errno.ENOENT,
    3: _errno.ENOENT,
    5: _errno.EACCES,
    14: _errno.ENOMEM,
    19: _errno.EROFS,
    32: _errno.EBUSY,
    33: _errno.EBUSY,
    80: _errno.EEXIST,
    112: _errno.ENOSPC,
    183: _errno.EEXIST,
    206: _errno.ENAMETOOLONG,
}


class Error(Exception):
    """A failure of the SPC module.

    code is the module's HRESULT as an int (0x80430000 a message for the user,
    0x80434343 a failed check of the input or file, 0x8007xxxx a system error
    with its Windows code in the low 16 bits); location is where in the module
    it arose (may be empty); the message names the file.
    """

    def __init__(self, message, code=0, location="", filename=None):
        super().__init__(message)
        self.message = message
        self.code = code
        self.location = location
        self.filename = filename

    def __str__(self):
        return self.message


class SystemFileError(Error, OSError):
    """An Error whose cause is the system's: also an OSError, with errno."""

    def __init__(self, message, code=0, location="", filename=None, number=None):
        OSError.__init__(self, number, message, filename)
        self.message = message
        self.code = code
        self.location = location

    def __str__(self):
        return self.message


class FileNotFoundSystemError(SystemFileError, FileNotFoundError):
    """A file or folder that does not exist."""


class PermissionSystemError(SystemFileError, PermissionError):
    """Access denied by the system."""


class FileExistsSystemError(SystemFileError, FileExistsError):
    """A name that is taken already."""


_OS_FLAVOURS = {
    _errno.ENOENT: FileNotFoundSystemError,
    _errno.ENOTDIR: FileNotFoundSystemError,
    _errno.EACCES: PermissionSystemError,
    _errno.EEXIST: FileExistsSystemError,
}


def _error_of(code, message, location, filename, cause=0):
    """The exception for a module error (called by the extension): an OSError flavour when the code is a
    system error's or the system cannot reach the file (cause: its errno), else Error."""
    number = _WINDOWS_TO_ERRNO.get(code & 0xFFFF) if code & 0xFFFF0000 == _SYSTEM_FACILITY else cause or None
    if number is None:
        return Error(message, code, location, filename or None)
    flavour = _OS_FLAVOURS.get(number, SystemFileError)
    return flavour(message, code, location, filename or None, number)
