"""SPC spectral data files as numpy arrays, through the SPC plug-in's own core.

    import quilletspc
    f = quilletspc.read("sample.spc")       # every sub-file of any SPC file
    for s in f:
        print(s.x_unit, s.y_unit, s.y.max())  # s.x, s.y: read-only float64 views

read() reads every sub-file of an SPC file, load() the one spectrum of a file
that the module saved, with every descriptor; write() and append() make and
grow SPC files from arrays or spectra, and save() saves through the plug-in
module as a host does. Failures raise quilletspc.Error.
"""

from ._errors import Error, SystemFileError
from ._quilletspc import File, Spectrum, append, load, read, save, write

__all__ = ["Error", "File", "Spectrum", "SystemFileError", "append", "load", "read", "save", "write"]
