"""The module that `cmake --install` puts in place imports and works with only the prefix on PYTHONPATH."""

import os
import subprocess
import sys
import textwrap

from spcfiles import TemporaryFolderTest, float_file

CHILD = textwrap.dedent("""
    import sys
    import quilletspc
    spectrum = quilletspc.read(sys.argv[1])[0]
    written = quilletspc.save(spectrum, folder=sys.argv[2], name="saved")
    print(quilletspc.__file__)
    print(list(quilletspc.read(written)[0].y))
    with open("/proc/self/maps") as maps:
        print("\\n".join(sorted({line.split()[-1] for line in maps if "kytcommon" in line or "libquilletspc" in line})))
""")


class InstalledModule(TemporaryFolderTest):
    def test_installed_package_runs_from_the_prefix_alone(self):
        prefix = os.path.join(self.folder, "prefix")
        subprocess.run(["cmake", "--install", os.environ["QUILLET_BUILD_DIR"], "--prefix", prefix], check=True,
                       capture_output=True)
        packages = os.path.join(prefix, "lib", "python3", "dist-packages")
        self.assertTrue(os.path.isfile(os.path.join(packages, "quilletspc", "__init__.pyi")))
        path = self.lay("in.spc", float_file([1.0, 2.0], [[3.5, 4.5]]))
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "PYTHONPATH": packages}
        done = subprocess.run([sys.executable, "-c", CHILD, path, self.folder], env=environment, cwd=self.folder,
                              check=True, capture_output=True, text=True)
        lines = done.stdout.splitlines()
        self.assertEqual(lines[0], os.path.join(packages, "quilletspc", "__init__.py"))
        self.assertEqual(lines[1], "[3.5, 4.5]")
        # The extension's library and the module that save() loads come from the prefix, not the build tree.
        self.assertTrue(lines[2:])
        for library in lines[2:]:
            self.assertTrue(library.startswith(prefix + "/"), library)


if __name__ == "__main__":
    import unittest

    unittest.main()
