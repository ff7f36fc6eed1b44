"""SPC files laid out byte by byte for the tests, and spctool run on them, independent of the module."""

import json
import os
import struct
import subprocess
import tempfile
import unittest

MAIN_HEADER_SIZE = 512
SUBFILE_HEADER_SIZE = 32
TXVALS, TMULTI = 0x80, 0x04
X_NANOMETERS, Y_COUNTS = 3, 4


def packed_date(year, month, day, hour, minute):
    return year << 20 | month << 16 | day << 11 | hour << 6 | minute


def main_header(*, flags, points, subfiles, first=0.0, last=0.0, exponent=-128, date=0, memo=b"",
                log_offset=0, x_type=X_NANOMETERS, y_type=Y_COUNTS):
    header = bytearray(MAIN_HEADER_SIZE)
    struct.pack_into("<BBBbIddIBBBBI", header, 0, flags, 0x4B, 0, exponent, points, first, last, subfiles,
                     x_type, y_type, 0, 0, date)
    header[88:88 + len(memo)] = memo
    struct.pack_into("<I", header, 248, log_offset)
    return bytes(header)


def subfile_header(index, points=0, z=0.0, exponent=-128):
    return struct.pack("<BbHfffIIf4x", 0, exponent, index, z, 0.0, 0.0, points, 0, 0.0)


def floats(values):
    return struct.pack(f"<{len(values)}f", *values)


def log_block(text):
    size = 64 + len(text)
    return struct.pack("<IIIII44x", size, (size + 4095) & ~4095, 64, 0, 0) + text


def float_file(x, ys, *, memo=b"", log_text=None, date=0):
    """The module's own kind: float Y values over one X array, with an optional log block at the end."""
    body = floats(x)
    for index, y in enumerate(ys):
        body += subfile_header(index) + floats(y)
    log_offset = MAIN_HEADER_SIZE + len(body) if log_text is not None else 0
    flags = TXVALS | (TMULTI if len(ys) > 1 else 0)
    header = main_header(flags=flags, points=len(x), subfiles=len(ys), memo=memo, log_offset=log_offset,
                         date=date)
    return header + body + (log_block(log_text) if log_text is not None else b"")


def integer_file(first, last, ys, zs, *, memo=b""):
    """32-bit integer Y values (exponent 32: the integers themselves) over evenly spaced X: a kind that
    LoadAll refuses and the reader of every variant takes."""
    body = b""
    for index, (y, z) in enumerate(zip(ys, zs)):
        body += subfile_header(index, z=z, exponent=32) + struct.pack(f"<{len(y)}i", *y)
    flags = TMULTI if len(ys) > 1 else 0
    return main_header(flags=flags, points=len(ys[0]), subfiles=len(ys), first=first, last=last, exponent=32,
                       memo=memo) + body


def spctool(*arguments):
    """spctool's standard output as parsed JSON."""
    done = subprocess.run([os.environ["QUILLET_SPCTOOL"], *arguments], check=True, capture_output=True, text=True)
    return json.loads(done.stdout)


class TemporaryFolderTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="quilletspc-test-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def lay(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as file:
            file.write(data)
        return path
