"""read() and load() against hand-laid bytes and against spctool's output for the same files."""

import datetime
import os
import subprocess
import unittest

import quilletspc
from spcfiles import TemporaryFolderTest, float_file, integer_file, packed_date, spctool

EXAMPLE = os.path.join(os.environ.get("QUILLET_EXAMPLES", ""), "spectrum.json")


class HandLaidFiles(TemporaryFolderTest):
    def test_float_file_gives_every_sub_file_over_the_shared_x(self):
        path = self.lay("float.spc", float_file([1.0, 2.0, 3.0], [[10.5, 20.25, 30.0], [-1.0, 0.0, 1.0]],
                                                memo=b"caf\xe9 memo", log_text=b"OPERATOR=lab\r\n",
                                                date=packed_date(2024, 3, 5, 14, 7)))
        file = quilletspc.read(path)
        self.assertEqual(len(file), 2)
        self.assertEqual([list(s.y) for s in file], [[10.5, 20.25, 30.0], [-1.0, 0.0, 1.0]])
        self.assertEqual(list(file.x), [1.0, 2.0, 3.0])
        self.assertEqual([s.x_unit for s in file], ["Nanometers"] * 2)
        self.assertEqual([s.y_unit for s in file], ["Counts"] * 2)
        self.assertEqual(file.memo, "café memo")  # Windows-1252 0xE9
        self.assertEqual(file.log_text, "OPERATOR=lab\r\n")
        self.assertEqual(file[0].time, datetime.datetime(2024, 3, 5, 14, 7))
        self.assertEqual(file[0].y.dtype.name, "float64")

    def test_integer_file_is_read_by_the_reader_of_every_variant(self):
        path = self.lay("integer.spc", integer_file(100.0, 300.0, [[10, 20, 30], [-5, 0, 5]], [2.5, 7.0],
                                                    memo=b"int"))
        file = quilletspc.read(path)
        self.assertEqual([list(s.y) for s in file.spectra], [[10.0, 20.0, 30.0], [-5.0, 0.0, 5.0]])
        self.assertEqual(list(file.x), [100.0, 200.0, 300.0])
        self.assertEqual([s.z for s in file], [2.5, 7.0])
        self.assertEqual(file.memo, "int")
        self.assertIsNone(file[0].time)
        self.assertIsNone(file[0].context)

    def test_a_file_without_date_has_no_time(self):
        file = quilletspc.read(self.lay("nodate.spc", float_file([1.0, 2.0], [[3.0, 4.0]])))
        self.assertIsNone(file[0].time)


@unittest.skipUnless(os.environ.get("QUILLET_SPCTOOL"), "needs spctool (QUILLET_SPCTOOL)")
class SameAsSpctool(TemporaryFolderTest):
    DESCRIPTORS = {"context": "context", "description": "description", "properties": "properties",
                   "acquisition": "acquisition", "resampling": "resampling", "operations": "operations",
                   "sensor_temperature": "sensorTemperature"}

    def written_example(self):
        path = os.path.join(self.folder, "example.spc")
        subprocess.run([os.environ["QUILLET_SPCTOOL"], "write", "--timestamp", "2024-03-05_14-07-00-250", EXAMPLE,
                        path], check=True, capture_output=True)
        return path

    def assertSameSpectrum(self, ours, theirs):
        self.assertEqual(list(ours.x), theirs["x"])
        self.assertEqual(list(ours.y), theirs["y"])
        self.assertEqual(ours.x_unit, theirs["xUnit"])
        self.assertEqual(ours.y_unit, theirs["yUnit"])
        for attribute, key in self.DESCRIPTORS.items():
            self.assertEqual(getattr(ours, attribute), theirs[key], attribute)

    def test_read_matches_load_all(self):
        path = self.written_example()
        subprocess.run([os.environ["QUILLET_SPCTOOL"], "append", EXAMPLE, path], check=True, capture_output=True)
        theirs = spctool("load-all", path)
        ours = quilletspc.read(path)
        self.assertEqual(len(ours), len(theirs))
        for spectrum, expected in zip(ours, theirs):
            self.assertSameSpectrum(spectrum, expected)

    def test_load_matches_load(self):
        path = self.written_example()
        spectrum = quilletspc.load(path)
        self.assertSameSpectrum(spectrum, spctool("load", path))
        # The example's own time stamp, 2024-03-05_14-07-00-000.
        self.assertEqual(spectrum.time, datetime.datetime(2024, 3, 5, 14, 7))

    def test_read_of_another_kind_matches_load_all_any(self):
        path = self.lay("integer.spc", integer_file(100.0, 300.0, [[10, 20, 30], [-5, 0, 5]], [2.5, 7.0],
                                                    memo=b"int"))
        theirs = spctool("load-all", path)
        ours = quilletspc.read(path)
        for spectrum, expected in zip(ours, theirs, strict=True):
            self.assertEqual(list(spectrum.x), expected["x"])
            self.assertEqual(list(spectrum.y), expected["y"])
            self.assertEqual((spectrum.x_unit, spectrum.y_unit), (expected["xUnit"], expected["yUnit"]))
            self.assertEqual(spectrum.z, expected["z"])
            self.assertEqual((ours.memo, ours.log_text), (expected["memo"], expected["logText"]))

    def test_memo_and_log_text_match_info(self):
        path = self.written_example()
        info = spctool("info", "--json", path)
        file = quilletspc.read(path)
        self.assertEqual(file.memo, info["mainHeader"]["fcmnt"])
        self.assertEqual(file.log_text, info["logBlock"]["text"])


if __name__ == "__main__":
    unittest.main()
