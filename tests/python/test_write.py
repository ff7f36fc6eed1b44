"""write(), append() and save(), checked against the bytes they write and against read-back values."""

import os
import struct
import unittest

import numpy as np

import quilletspc
from spcfiles import MAIN_HEADER_SIZE, SUBFILE_HEADER_SIZE, TemporaryFolderTest


def header_fields(path):
    with open(path, "rb") as file:
        data = file.read()
    flags, version, _, exponent, points = struct.unpack_from("<BBBbI", data, 0)
    subfiles, = struct.unpack_from("<I", data, 24)
    return data, flags, version, exponent, points, subfiles


class Writing(TemporaryFolderTest):
    X = [900.0, 950.5, 1001.25, 1100.0]
    Y = [0.5, 1.5, -2.25, 1024.0]

    def test_write_lays_the_values_as_floats_after_the_x_array(self):
        path = os.path.join(self.folder, "new.spc")
        quilletspc.write(path, np.array(self.X), self.Y, x_unit="Nanometers", y_unit="Counts", format=2)
        data, flags, version, exponent, points, subfiles = header_fields(path)
        self.assertEqual((version, exponent, points, subfiles), (0x4B, -128, 4, 1))
        self.assertTrue(flags & 0x80)  # TXVALS: an X array follows the header
        self.assertEqual(list(struct.unpack_from("<4f", data, MAIN_HEADER_SIZE)), self.X)
        y_at = MAIN_HEADER_SIZE + 16 + SUBFILE_HEADER_SIZE
        self.assertEqual(list(struct.unpack_from("<4f", data, y_at)), self.Y)

    def test_append_adds_sub_files_from_arrays_and_spectra(self):
        path = os.path.join(self.folder, "grown.spc")
        quilletspc.write(path, self.X, self.Y, x_unit="Nanometers")
        quilletspc.append(path, self.X, [1.0, 2.0, 3.0, 4.0], x_unit="Nanometers")
        quilletspc.append(path, [quilletspc.Spectrum(self.X, [5.0, 6.0, 7.0, 8.0], x_unit="Nanometers")], safe=True)
        self.assertEqual(header_fields(path)[5], 3)
        self.assertEqual([list(s.y) for s in quilletspc.read(path)],
                         [self.Y, [1.0, 2.0, 3.0, 4.0], [5.0, 6.0, 7.0, 8.0]])

    def test_a_spectrum_is_written_with_its_descriptors(self):
        example = os.path.join(os.environ["QUILLET_EXAMPLES"], "spectrum.json")
        import json
        with open(example) as file:
            source = json.load(file)
        first = os.path.join(self.folder, "first.spc")
        quilletspc.write(first, source["x"], source["y"], x_unit=source["xUnit"], y_unit=source["yUnit"])
        loaded = quilletspc.read(first)[0]
        second = os.path.join(self.folder, "second.spc")
        quilletspc.write(second, loaded)
        again = quilletspc.read(second)[0]
        self.assertEqual(list(again.y), list(loaded.y))
        self.assertEqual((again.description, again.operations), (loaded.description, loaded.operations))

    def test_save_goes_through_the_module_with_its_names(self):
        spectrum = quilletspc.Spectrum(self.X, self.Y, x_unit="Nanometers")
        written = quilletspc.save(spectrum, folder=self.folder, name="run_%s_%d", variables={"sample": "A", "n": 7},
                                  folder_mode="fixed", file_name_mode="name")
        self.assertEqual(written, os.path.join(self.folder, "run_A_7.spc"))
        again = quilletspc.save(spectrum, folder=self.folder, name="run_%s_%d", variables={"sample": "A", "n": 7},
                                append=True)
        self.assertEqual(again, written)
        self.assertEqual([list(s.y) for s in quilletspc.read(written)], [self.Y, self.Y])


if __name__ == "__main__":
    unittest.main()
