"""Gaussian 16 inputs and outputs, XYZ files and kintrel's relaxed scans, from Python.

Reading and writing::

    frames = vorm.read_xyz("path.xyz")                 # list of XyzFrame (XyzTrajectory)
    job = vorm.GaussianInput.read("ts.gjf")            # the first job of the file
    job.positions                                      # numpy array (n, 3), Angstrom
    out = vorm.read_gaussian_output("scan.log")        # geometries, energies, convergence
    out.grid, out.lowest_path()                        # a scan of two coordinates at once

A relaxed scan as kintrel builds it::

    block = vorm.gic_scan("ts.gjf", ["4-58=1.2", "59-20"], steps=19)
    print(block.text)                                  # kintrel's GIC block
    job.add_gic_scan(["4-58=1.2", "59-20"], steps=19)  # what kintrel's --gjf-out writes
    job.write("ts_gic.gjf")

The same scan run in seconds with xtb (installed apart: apt-get install xtb)::

    preview = vorm.preview_scan("ts.gjf", ["4-58=1.2", "59-20"], steps=19)
    preview.relative, preview.values                   # kcal/mol; reached Angstrom, degrees

Atom indices of methods are 0-based; scan specifications ("4-58") keep kintrel's 1-based atom
numbers. A file that cannot be opened, read or written raises OSError (FileNotFoundError,
PermissionError, ...) with its path; every other failure that vorm reports raises vorm.Error (a
ValueError) with its message word for word. With ASE installed, vorm.to_ase and vorm.from_ase convert structures.

In a notebook, a GaussianOutput, a PreviewScan and the frames of an XYZ path with energies show
as the scan's page: the plot, the molecule at every point and the table, linked; to_html(path)
writes the same page to a file.
"""

from ._ase import from_ase, to_ase
from ._trajectory import XyzTrajectory, read_xyz
from ._vorm import (
    Error,
    GaussianInput,
    GaussianOutput,
    OutputJob,
    PreviewScan,
    ScanBlock,
    ScanGrid,
    XyzFrame,
    __version__,
    gic_scan,
    preview_scan,
    read_gaussian_output,
    write_xyz,
)

__all__ = [
    "Error",
    "GaussianInput",
    "GaussianOutput",
    "OutputJob",
    "PreviewScan",
    "ScanBlock",
    "ScanGrid",
    "XyzFrame",
    "XyzTrajectory",
    "__version__",
    "from_ase",
    "gic_scan",
    "preview_scan",
    "read_gaussian_output",
    "read_xyz",
    "to_ase",
    "write_xyz",
]

# The classes print and pickle-name themselves as vorm.X, where users find them.
for _cls in (
    GaussianInput, GaussianOutput, OutputJob, PreviewScan, ScanBlock, ScanGrid, XyzFrame,
    XyzTrajectory,
):
    _cls.__module__ = __name__
del _cls
