"""Ctrl-C during a long read: SIGINT to a Python process mid-read stops the load with KeyboardInterrupt."""

import os
import signal
import subprocess
import sys
import textwrap

import numpy as np

from spcfiles import MAIN_HEADER_SIZE, TemporaryFolderTest, floats, main_header, TXVALS, TMULTI

SUBFILES = 65535  # the most that the module's files hold
POINTS = 1024


def lay_large_file(path):
    """65,535 sub-files of 1024 float points over one X array (about 270 MB), written with numpy."""
    record = np.dtype([("flags", "u1"), ("exponent", "i1"), ("index", "<u2"), ("rest", "V28"),
                       ("y", "<f4", POINTS)])
    subfiles = np.zeros(SUBFILES, dtype=record)
    subfiles["exponent"] = -128
    subfiles["index"] = np.arange(SUBFILES)
    subfiles["y"] = np.arange(POINTS, dtype=np.float32)
    with open(path, "wb") as file:
        file.write(main_header(flags=TXVALS | TMULTI, points=POINTS, subfiles=SUBFILES))
        file.write(floats([float(i) for i in range(POINTS)]))
        subfiles.tofile(file)


CHILD = textwrap.dedent("""
    import sys
    import quilletspc
    try:
        print("reading", flush=True)
        file = quilletspc.read(sys.argv[1])
    except KeyboardInterrupt:
        print("interrupted", flush=True)
        sys.exit(3)
    print("read", len(file), flush=True)
""")


class CtrlC(TemporaryFolderTest):
    def test_sigint_mid_read_raises_keyboard_interrupt(self):
        path = os.path.join(self.folder, "large.spc")
        lay_large_file(path)
        self.assertEqual(os.path.getsize(path), MAIN_HEADER_SIZE + 4 * POINTS + SUBFILES * (32 + 4 * POINTS))
        child = subprocess.Popen([sys.executable, "-c", CHILD, path], stdout=subprocess.PIPE, text=True)
        self.assertEqual(child.stdout.readline(), "reading\n")
        child.send_signal(signal.SIGINT)
        output, _ = child.communicate(timeout=300)
        self.assertEqual((child.returncode, output), (3, "interrupted\n"))


if __name__ == "__main__":
    import unittest

    unittest.main()
