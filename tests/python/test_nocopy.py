"""The arrays are read-only views of the values that C++ read, never copies, and outlive their objects."""

import gc

import numpy as np

import quilletspc
from spcfiles import TemporaryFolderTest, float_file, integer_file


def address(array):
    return array.__array_interface__["data"][0]


class NoCopies(TemporaryFolderTest):
    def files(self):
        return {
            "module's own kind": self.lay("float.spc", float_file([1.0, 2.0, 3.0], [[4.0, 5.0, 6.0], [7.0, 8.0, 9.0]])),
            "reader of every variant": self.lay("int.spc", integer_file(1.0, 3.0, [[4, 5, 6], [7, 8, 9]], [0.0, 1.0])),
        }

    def test_views_are_read_only_and_own_nothing(self):
        for kind, path in self.files().items():
            with self.subTest(kind):
                spectrum = quilletspc.read(path)[1]
                for array in (spectrum.x, spectrum.y):
                    self.assertFalse(array.flags.writeable)
                    self.assertFalse(array.flags.owndata)
                    self.assertIsNotNone(array.base)
                    with self.assertRaises(ValueError):
                        array[0] = 0.0

    def test_every_look_shows_the_same_memory(self):
        for kind, path in self.files().items():
            with self.subTest(kind):
                file = quilletspc.read(path)
                self.assertEqual(address(file[0].y), address(file[0].y))
                # One X vector in C++ for all sub-files: every view of it is the same memory.
                self.assertEqual(address(file[0].x), address(file[1].x))
                self.assertEqual(address(file.x), address(file[1].x))
                self.assertTrue(np.shares_memory(file.x, file[0].x))
                self.assertFalse(np.shares_memory(file[0].y, file[1].y))

    def test_base_keeps_the_values_alive(self):
        for kind, path in self.files().items():
            with self.subTest(kind):
                y = quilletspc.read(path)[1].y
                x = quilletspc.read(path).x
                gc.collect()
                # Memory freed and reused would show other values.
                filler = [np.full(3, -1.0) for _ in range(1000)]
                self.assertEqual(list(y), [7.0, 8.0, 9.0])
                self.assertEqual(list(x), [1.0, 2.0, 3.0])
                del filler


if __name__ == "__main__":
    import unittest

    unittest.main()
