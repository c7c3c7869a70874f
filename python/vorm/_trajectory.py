"""The frames of an XYZ file as vorm.read_xyz returns them: a list that a notebook shows as the
scan's page when its comment lines give energies (a path kintrel-profile --xyz or
kintrel-preview --xyz wrote, xtb's xtbscan.log, ASE's extended XYZ)."""

import os
from typing import Iterable, Optional, Union

from . import _vorm


class XyzTrajectory(list):
    """Every frame of an XYZ file (XyzFrame), in order, and the path they were read from."""

    def __init__(self, frames: Iterable = (), path: Union[str, bytes, os.PathLike] = ""):
        super().__init__(frames)
        self.path = os.fsdecode(path)

    def to_html(self, path: Union[str, bytes, os.PathLike], coordinates: Iterable[str] = ()) -> None:
        """Writes the page of the trajectory as kintrel-profile --html writes it: the plot, the
        molecule at every frame and the table, linked, in one HTML file that needs no network.
        coordinates are kintrel's specifications ('2-1', '1-2-3-4') measured at every frame.
        Raises vorm.Error as kintrel-profile refuses the file ("No energy in frame K of PATH
        ...") and OSError for a file that cannot be written."""
        if isinstance(coordinates, (str, bytes)):
            raise TypeError("coordinates must be a list of str, not " + type(coordinates).__name__)
        page = _vorm._trajectory_page(list(self), self.path, list(coordinates))
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(page)

    def _repr_html_(self) -> Optional[str]:
        """The page inside an iframe, so that a notebook shows the scan; None for frames
        without energies, which a notebook then shows as a list."""
        try:
            return _vorm._html_frame(_vorm._trajectory_page(list(self), self.path, []))
        except _vorm.Error:
            return None


def read_xyz(path: Union[str, bytes, os.PathLike]) -> XyzTrajectory:
    """Every frame of an XYZ file (also a bare list of atom lines, or element, x, y, z, charge
    lines), as an XyzTrajectory: a list of XyzFrame that a notebook shows as a scan's page when
    every comment line gives an energy.

    Raises OSError (FileNotFoundError, IsADirectoryError, PermissionError, ...) with the path
    when the file cannot be opened or read, and vorm.Error with the reader's message for text
    that is no XYZ ("Empty content", "Failed to parse any valid frames")."""
    return XyzTrajectory(_vorm.read_xyz(path), path)
