"""Failures raise quilletspc.Error with the module's code, naming the file; bad arguments raise TypeError or
ValueError."""

import errno
import os
import unittest

import quilletspc
from spcfiles import TemporaryFolderTest, float_file

USER_MESSAGE = 0x80430000
FAILED_CHECK = 0x80434343


class ModuleErrors(TemporaryFolderTest):
    def test_file_failures_carry_code_and_name_the_file(self):
        damaged = float_file([1.0, 2.0], [[3.0, 4.0]])
        cases = [
            ("missing file", lambda: quilletspc.read(os.path.join(self.folder, "missing.spc")), "missing.spc",
             USER_MESSAGE),
            ("cut short", lambda: quilletspc.read(self.lay("short.spc", damaged[:-4])), "short.spc", USER_MESSAGE),
            ("not an SPC file", lambda: quilletspc.read(self.lay("text.spc", b"x,y\n" * 200)), "text.spc",
             USER_MESSAGE),
            ("append to no file", lambda: quilletspc.append(os.path.join(self.folder, "none.spc"), [1.0], [2.0]),
             "none.spc", FAILED_CHECK),
            ("no binary log", lambda: quilletspc.load(self.lay("nolog.spc", damaged)), "nolog.spc", USER_MESSAGE),
            ("folder missing", lambda: quilletspc.write(os.path.join(self.folder, "no", "new.spc"), [1.0], [2.0]),
             "new.spc", USER_MESSAGE),
        ]
        for name, call, file_name, code in cases:
            with self.subTest(name):
                with self.assertRaises(quilletspc.Error) as raised:
                    call()
                self.assertEqual(raised.exception.code, code)
                self.assertIn(file_name, str(raised.exception))
                self.assertIsInstance(raised.exception.location, str)

    def test_a_failed_check_says_where(self):
        with self.assertRaises(quilletspc.Error) as raised:
            quilletspc.read(self.lay("text.spc", b"x,y\n" * 200))
        self.assertIn(".cpp", raised.exception.location)

    def test_a_file_that_the_system_cannot_reach_is_an_os_error(self):
        blocker = self.lay("file", b"")
        spectrum = quilletspc.Spectrum([1.0], [2.0])
        cases = [
            ("read of no file", lambda: quilletspc.read(os.path.join(self.folder, "missing.spc")), errno.ENOENT),
            ("write into no folder", lambda: quilletspc.write(os.path.join(self.folder, "no", "x.spc"), [1.0], [2.0]),
             errno.ENOENT),
            ("save below a file", lambda: quilletspc.save(spectrum, folder=os.path.join(blocker, "below")),
             errno.ENOTDIR),
        ]
        for name, call, number in cases:
            with self.subTest(name):
                with self.assertRaises(FileNotFoundError) as raised:
                    call()
                self.assertIsInstance(raised.exception, quilletspc.Error)
                self.assertEqual(raised.exception.errno, number)

    def test_system_codes_take_the_os_error_of_their_kind(self):
        from quilletspc._errors import _error_of
        cases = [(0x80070002, FileNotFoundError, errno.ENOENT), (0x80070005, PermissionError, errno.EACCES),
                 (0x800700B7, FileExistsError, errno.EEXIST), (0x80070070, OSError, errno.ENOSPC)]
        for code, kind, number in cases:
            with self.subTest(hex(code)):
                error = _error_of(code, "text", "", "f.spc")
                self.assertIsInstance(error, kind)
                self.assertIsInstance(error, quilletspc.Error)
                self.assertEqual((error.errno, error.code, str(error)), (number, code, "text"))
        self.assertNotIsInstance(_error_of(USER_MESSAGE, "text", "", "f.spc"), OSError)


class BadArguments(TemporaryFolderTest):
    def test_bad_arguments_raise_python_errors(self):
        path = os.path.join(self.folder, "out.spc")
        spectrum = quilletspc.Spectrum([1.0, 2.0], [3.0, 4.0])
        cases = [
            ("path of no path type", TypeError, lambda: quilletspc.read(12)),
            ("y of text", TypeError, lambda: quilletspc.write(path, [1.0], ["a"])),
            ("y missing", TypeError, lambda: quilletspc.write(path, [1.0, 2.0])),
            ("y beside a spectrum", TypeError, lambda: quilletspc.write(path, spectrum, [1.0, 2.0])),
            ("save of arrays", TypeError, lambda: quilletspc.save([1.0, 2.0])),
            ("two dimensions", ValueError, lambda: quilletspc.write(path, [[1.0]], [[2.0]])),
            ("lengths differ", ValueError, lambda: quilletspc.write(path, [1.0, 2.0], [1.0])),
            ("unknown x unit", ValueError, lambda: quilletspc.write(path, [1.0], [2.0], x_unit="furlongs")),
            ("unknown y unit", ValueError, lambda: quilletspc.Spectrum([1.0], [2.0], y_unit="apples")),
            ("format 3", ValueError, lambda: quilletspc.write(path, [1.0], [2.0], format=3)),
            ("unknown folder mode", ValueError, lambda: quilletspc.save(spectrum, folder=self.folder,
                                                                        folder_mode="fortnight")),
            ("variable of a float", TypeError, lambda: quilletspc.save(spectrum, folder=self.folder,
                                                                       variables={"v": 1.5})),
        ]
        for name, kind, call in cases:
            with self.subTest(name):
                with self.assertRaises(kind):
                    call()
        self.assertFalse(os.path.exists(path))


if __name__ == "__main__":
    unittest.main()
