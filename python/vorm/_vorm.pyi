"""Compiled part of the vorm package; import vorm instead."""

import os
from collections.abc import Iterable, Sequence
from typing import Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Positions = npt.ArrayLike
_Indices = Union[int, Iterable[int]]

__version__: str

class Error(ValueError):
    """A failure that vorm reports (invalid input, a scan that cannot be built); str(error) is its message, word for word. Files that cannot be used raise OSError instead."""

class XyzFrame:
    """One frame of an XYZ file: element symbols, positions in Angstrom and the comment line.

    Energy, charge and multiplicity are read from the comment line, as the XYZ reader reads
    them ("E=-76.02 MaxF=0.0012", "0 1", "charge=-1 mult=2"); set the comment to change them."""

    def __init__(self, symbols: Sequence[str], positions: _Positions, comment: str = "") -> None:
        """A frame of the given atoms; positions has shape (len(symbols), 3)."""
    @property
    def symbols(self) -> list[str]:
        """Element symbols, one per atom, as in the file."""
    @property
    def positions(self) -> npt.NDArray[np.float64]:
        """Positions in Angstrom, a read-only float64 array of shape (n, 3); assign a whole array of that shape to change them."""
    @positions.setter
    def positions(self, value: _Positions) -> None: ...
    @property
    def comment(self) -> str:
        """The comment line (the second line of the frame): as read, without the spaces, tabs and line end at either end; as assigned, unchanged (one line)."""
    @comment.setter
    def comment(self, value: str) -> None: ...
    @property
    def energy(self) -> float | None:
        """The energy the comment line gives (E=...), in the units written there; None when it gives none."""
    @property
    def charge(self) -> int | None:
        """The charge the comment line gives; None when it gives none."""
    @property
    def multiplicity(self) -> int | None:
        """The spin multiplicity the comment line gives; None when it gives none."""
    def __len__(self) -> int: ...

def read_xyz(path: _Path) -> list[XyzFrame]:
    """Every frame of an XYZ file (also a bare list of atom lines, or element, x, y, z, charge lines).

Raises OSError (FileNotFoundError, IsADirectoryError, PermissionError, ...) with the path
when the file cannot be opened or read, and vorm.Error with the reader's message for text that
is no XYZ ("Empty content", "Failed to parse any valid frames", "Line 4, after frame 1, is no
atom count that starts a next frame: 'END'"). Lines of cell vectors after the atoms of frames
(VEC1 to VEC3, Tv) are skipped with a UserWarning."""

def write_xyz(path: _Path, frames: XyzFrame | Iterable[XyzFrame]) -> None:
    """Writes frames (a list of XyzFrame, or one) to path as XYZ: the atom count, the comment line as it stands, and one line per atom with six decimals.

Raises OSError (FileNotFoundError, PermissionError, ...) with the path when the file cannot be
created or written; an existing file is kept as it was when writing fails. TypeError for
frames that are not XyzFrame objects."""

class GaussianInput:
    """One Gaussian input job: link 0 lines, route, title, charge and multiplicity, atoms and the extra input sections after the molecule.

    Atom indices are 0-based and may count from the end (-1 is the last atom), as Python
    indexes lists. A file that cannot be read or written raises OSError with its path; other
    failures of the parser and writer raise vorm.Error with their message."""

    def __init__(
        self,
        symbols: Sequence[str],
        positions: _Positions,
        *,
        route: str | Sequence[str] = "#p opt b3lyp/6-31g(d)",
        title: str | None = None,
        charge: int = 0,
        multiplicity: int = 1,
    ) -> None:
        """A new job of the given atoms (positions in Angstrom, shape (len(symbols), 3)). The route is a line starting with '#' or a list of its words; the title defaults to the formula in Hill order ("C2H6O")."""
    @staticmethod
    def read(path: _Path) -> GaussianInput:
        """The first job of a Gaussian input file (.gjf, .com). Raises OSError with the path when the file cannot be read, vorm.Error with the parser's message when it holds no job ("GJF Parse Error: Invalid charge/spin line: zero one", "GJF Parse Error: Not a text file: PATH (a NUL byte in line 3)")."""
    @staticmethod
    def read_all(path: _Path) -> list[GaussianInput]:
        """Every job of a Gaussian input file, in order (jobs joined by --Link1--). Raises as read does; a job that fails is named ("Job 2: GJF Parse Error: ...")."""
    @staticmethod
    def from_string(text: str) -> GaussianInput:
        """The first job of Gaussian input text. Raises vorm.Error with the parser's message ("GJF Parse Error: A NUL byte in line 6: no Gaussian input holds one")."""
    @staticmethod
    def write_all(path: _Path, jobs: Sequence[GaussianInput]) -> None:
        """Writes several jobs to one file, joined by --Link1-- lines. Raises OSError with the path when the file cannot be written, TypeError for jobs that are not GaussianInput objects."""
    def to_string(self) -> str:
        """The job as Gaussian input text, every line ended by a line feed."""
    def write(self, path: _Path) -> None:
        """Writes the job to path; an existing file is kept as it was when writing fails. Raises OSError (FileNotFoundError, PermissionError, ...) with the path when the file cannot be written."""
    @property
    def link0(self) -> list[str]:
        """The link 0 lines ("%chk=scan.chk", "%nproc=8") in the order the job writes them; assigning a list replaces them all."""
    @link0.setter
    def link0(self, value: Sequence[str]) -> None: ...
    @property
    def route(self) -> list[str]:
        """The route as a list of words, the first starting with '#'; assign a route line or a list of words."""
    @route.setter
    def route(self, value: str | Sequence[str]) -> None: ...
    @property
    def title(self) -> str:
        """The title section (its lines joined by line feeds)."""
    @title.setter
    def title(self, value: str) -> None: ...
    @property
    def charge(self) -> int:
        """The total charge."""
    @charge.setter
    def charge(self, value: int) -> None: ...
    @property
    def multiplicity(self) -> int:
        """The spin multiplicity (2S+1)."""
    @multiplicity.setter
    def multiplicity(self, value: int) -> None: ...
    @property
    def symbols(self) -> list[str]:
        """The element of each atom as written in its label ("C" for "C-CT-0.1")."""
    @property
    def positions(self) -> npt.NDArray[np.float64]:
        """Positions in Angstrom, a read-only float64 array of shape (n, 3); assigning an array of another shape raises ValueError."""
    @positions.setter
    def positions(self, value: _Positions) -> None: ...
    @property
    def sections(self) -> list[str]:
        """The extra input sections after the molecule (connectivity, coordinate modifications, basis sets...), each without the blank line that ends it; the last may end with a line end, which is dropped from the others."""
    @sections.setter
    def sections(self, value: Sequence[str]) -> None: ...
    @property
    def freeze_codes(self) -> list[int | None]:
        """The freeze code of each atom (0 optimised, -1 frozen), None where the atom line has none."""
    @property
    def layers(self) -> list[str | None]:
        """The ONIOM layer of each atom ('H', 'M', 'L'), None where the atom line has none."""
    def add_route_keyword(self, word: str) -> None:
        """Appends a word to the route ("freq", "scrf=(smd,solvent=water)")."""
    def freeze(self, indices: _Indices, value: int = -1) -> None:
        """Sets the freeze code of the atoms at indices (an index or several): -1 holds them fixed in an optimisation, 0 lets them move."""
    def set_layer(self, indices: _Indices, layer: str) -> None:
        """Puts the atoms at indices (an index or several) into the ONIOM layer 'H', 'M' or 'L'; every atom without a layer then goes into 'L'."""
    def remove_atom(self, index: int) -> None:
        """Removes one atom. With geom=connectivity in the route, the bonds of the connectivity section are renumbered and those of the atom dropped; other sections that name atom numbers (coordinate modifications) are left as they are."""
    def add_gic_scan(
        self,
        specs: str | Iterable[str],
        steps: int = 10,
        primary: int = 1,
        *,
        gic_form: str | None = None,
        step_units: str | None = None,
        replace_scan: bool = False,
        grid: str | Iterable[str] | None = None,
        grid_steps: int | None = None,
    ) -> ScanBlock:
        """Adds a relaxed scan of specs to the job as kintrel --gjf-out writes it (opt(addgic) in the route, the GIC block where Gaussian reads coordinate modifications) and returns its ScanBlock; gic_form, step_units, grid and grid_steps as for gic_scan, replace_scan as kintrel's --replace-scan (a job that scans already is refused without it; with it the whole earlier scan goes, one axis or two). The job is unchanged when the scan cannot be built."""
    def copy(self) -> GaussianInput:
        """An independent copy."""
    def __copy__(self) -> GaussianInput: ...
    def __deepcopy__(self, memo: dict) -> GaussianInput: ...
    def __len__(self) -> int: ...

class OutputJob:
    """One job of a Gaussian output (a run, or a step joined to it by --Link1--): what it echoed of its input and how it ended."""

    @property
    def link0(self) -> list[str]:
        """The echoed link 0 lines ("%chk=scan.chk"), in order."""
    @property
    def route(self) -> str:
        """The route as echoed, its wrapped lines joined ("#p b3lyp/6-31g(d) opt=modredundant")."""
    @property
    def title(self) -> str:
        """The title as echoed."""
    @property
    def charge(self) -> int | None:
        """The charge of the whole system; None when none was printed."""
    @property
    def multiplicity(self) -> int | None:
        """The spin multiplicity of the whole system; None when none was printed."""
    @property
    def charges_and_multiplicities(self) -> list[tuple[int, int]]:
        """Every charge and multiplicity pair in printed order (several for ONIOM layers and fragments)."""
    @property
    def atomic_numbers(self) -> list[int]:
        """The atomic numbers of the job's atoms: 0 for a ghost atom, -1 for a dummy atom."""
    @property
    def normal_termination(self) -> bool:
        """True when the job ended with "Normal termination"."""
    @property
    def error(self) -> str | None:
        """Why the job did not end normally: for an error termination the last line Gaussian printed before it ("Convergence failure -- run terminated."; the "Error termination" line itself when none came before it), when link 9999 ended a job whose optimisation stopped the reason Gaussian gave ("Optimization stopped. -- Number of steps exceeded,  NStep=  34"), for an output that stops before the job ended "the output stops before the job ended"; None after a normal termination."""
    @property
    def dynamics(self) -> str | None:
        """"BOMD" or "ADMP" for a molecular dynamics job, whose geometries are the steps of its trajectory with their potential energies (EPot), not optimised ones; None for any other job."""

class GaussianOutput:
    """What a Gaussian 09/16 output file holds: the geometry of every step (of all its jobs, in printed order), with energies and convergence.

    Energies are in Hartree, positions in Angstrom."""

    @property
    def jobs(self) -> list[OutputJob]:
        """Every job of the file, in order (OutputJob): route, title, charge, multiplicity, atomic numbers and how it ended."""
    @property
    def symbols(self) -> list[str]:
        """The element symbols of the atoms (of the first job with a geometry): "Bq" for a ghost atom, "X" for a dummy atom."""
    @property
    def geometries(self) -> list[npt.NDArray[np.float64]]:
        """The geometry of every step, in the input's frame where the step prints it (of a molecular dynamics job, the steps of its trajectory), a list of read-only float64 arrays of shape (n, 3)."""
    @property
    def scf_energies(self) -> npt.NDArray[np.float64]:
        """The last SCF energy of each geometry, float64 array aligned with geometries; nan where none was printed."""
    @property
    def energies(self) -> npt.NDArray[np.float64]:
        """The energy of each geometry at the level the job works at (ONIOM extrapolated, the followed excited state, CCSD(T), CCSD, MP4, MP2, ..., else SCF; the potential energy of a step of a dynamics trajectory); float64 array aligned with geometries, nan where none."""
    @property
    def converged(self) -> list[bool]:
        """For each geometry, whether an optimisation completed there ("Optimization completed" or "Stationary point found")."""
    @property
    def scan_points(self) -> list[int]:
        """Indices into geometries of the scan points, in order: of a relaxed scan the last geometry with an energy of each point's optimisation, of an unrelaxed scan every computed geometry, as kintrel-profile takes them; a point whose geometry could not be read (see warnings) has none; empty for a file without a scan."""
    @property
    def warnings(self) -> list[str]:
        """What the reader could not use of the file, one line each in the order of the lines they name, as kintrel-profile shows them: a damaged block skipped and what it cost ("line 26653 of TS_scan.out: orientation table cut; point 36 step 3 has no geometry"), the text of two runs interleaved, a file that ends inside a line or a block, a gzip file cut short; empty for a whole, undamaged file."""
    @property
    def normal_termination(self) -> bool:
        """True when every job of the file ended with "Normal termination": what all(job.normal_termination for job in jobs) says."""
    @property
    def error(self) -> str | None:
        """Why the file did not end normally: the error of its first job that did not (OutputJob.error); None when normal_termination is True."""
    @property
    def compressed_stream_cut(self) -> bool:
        """True when the file is gzip data whose compressed stream stops before its end (a copy or a download broken off): the jobs are what the text before the cut holds, whatever Gaussian wrote after it, and warnings says so. A plain file cut at a line end cannot be told from one that ends there; one cut inside a line or a block has a warning."""
    @property
    def grid(self) -> ScanGrid | None:
        """The grid of a relaxed scan of two coordinates at once (ScanGrid), of the job kintrel-profile profiles, with every point of the scan's summary where the output holds only some of their optimisations; None for a scan of one coordinate, a file without a scan, or points that lie on no grid."""
    def lowest_path(
        self, from_point: int | None = None, to_point: int | None = None
    ) -> tuple[list[int], int]:
        """The lowest path across the grid from point from_point to point to_point (point numbers; by default the first and the last point), as kintrel-profile finds it: of all paths moving to any of the eight places around (across the ends of a dihedral that goes once round), the one whose highest energy is lowest, then the one with the fewest moves, then the least energy in all. Returns (points, saddle): the point numbers along it and the number of its highest point. Raises vorm.Error "No grid: the scan does not step two coordinates at once", "from_point 9 is no point of the grid (its points are numbered 1 to 6)", "from_point 3 has no energy; no path starts there", "No path from point 1 to point 3: points without an energy part them"."""
    def frame(self, index: int = -1) -> XyzFrame:
        """Geometry index (default: the last; negative counts from the end) as an XyzFrame whose comment line gives its energy and convergence values ("E=-76.0107 MaxF=0.00012"). Raises IndexError "geometry index 18 out of range (the output has 18 geometries)" outside the geometries."""
    def to_html(
        self,
        path: _Path,
        coordinates: Sequence[str] = [],
        from_point: int | None = None,
        to_point: int | None = None,
    ) -> None:
        """Writes the page of the scan as kintrel-profile --html writes it: the plot, the molecule at every point and the table, linked, in one HTML file that needs no network. coordinates are kintrel's specifications ('2-1', '1-2-3-4') measured at every point; without any, those the output marks Scan. The job is the one kintrel-profile takes (the first scan, else the first optimisation). Of a grid, the page is its map with the lowest path from point from_point to point to_point (as lowest_path takes them) and its saddle. Raises vorm.Error "No geometry with an energy in job 1 of PATH" for an output with nothing to show, and lowest_path's errors for ends it refuses (no page is written)."""
    def _repr_html_(self) -> str | None:
        """The page of to_html inside an iframe, so that a notebook shows the scan; None for an output without a geometry with an energy."""
    def __len__(self) -> int: ...

class ScanGrid:
    """The grid of a relaxed scan of two coordinates at once, as kintrel-profile reads it: every value of the one with every value of the other, each point at its place (i, j). Rows run along the first coordinate, the one the scan steps through fastest; columns along the second."""

    @property
    def shape(self) -> tuple[int, int]:
        """(rows, columns): how many values each coordinate takes."""
    @property
    def names(self) -> list[str]:
        """The two coordinates as the output names them ("D1", "D5")."""
    @property
    def definitions(self) -> list[str]:
        """The two coordinates as Gaussian defines them ("D(4,1,2,3)")."""
    @property
    def values(self) -> list[npt.NDArray[np.float64]]:
        """The values of the two coordinates, two read-only float64 arrays in the order the scan takes them (Angstrom or degrees; a dihedral's go on past 180 without a jump: 38.3, 46.3, ..., 398.3)."""
    @property
    def energies(self) -> npt.NDArray[np.float64]:
        """The energy of the point at each place in Hartree, a read-only float64 array of shape `shape`; nan where the scan has no point or the point no usable energy."""
    @property
    def points(self) -> npt.NDArray[np.int32]:
        """The number of the point at each place, a read-only int array of shape `shape`; 0 where the scan has no point (a run that stopped early)."""
    @property
    def wraps(self) -> tuple[bool, bool]:
        """For each coordinate, whether it is a dihedral whose values go once round, so that its last place and its first are neighbours."""

def read_gaussian_output(path: _Path) -> GaussianOutput:
    """Reads a Gaussian 09/16 output file (.log, .out, also gzip-compressed).

    A file cut off while Gaussian still writes it gives what was complete before the cut. A
    damaged block (an orientation table, an SCF line, a convergence table, the parameters table,
    a block of the scan summary) is skipped and named in GaussianOutput.warnings. Raises OSError
    (FileNotFoundError, ...) with the path for a file that cannot be opened or read, and
    vorm.Error with the reader's message for a file that is no Gaussian output ("Not Gaussian
    output: PATH", "Not a text file: PATH (...)", "Invalid gzip data in file: PATH")."""

class ScanBlock:
    """A relaxed scan planned on a structure, as kintrel plans it: the GIC block, the table of its coordinates, its warnings and the preview trajectory."""

    @property
    def text(self) -> str:
        """The GIC block exactly as kintrel prints it, every line ended by a line feed."""
    @property
    def rows(self) -> list[dict[str, str | float | int | None]]:
        """One dict per coordinate, in order, with the columns of kintrel's --show-table: name ('C4-H58'), variable ('RC4H58'), current, equilibrium (the covalent radii sum of a bond; None for angles and dihedrals), target (Angstrom or degrees), source ('explicit' or 'auto'), step (the change per scan step, Angstrom or degrees), kind ('bond', 'angle', 'dihedral'), units (of the block's numbers for it: 'Angstrom', 'degrees', 'bohr', 'radians', or both units of a scanned dihedral in the converted form) and axis (1, or 2 for a coordinate of a grid's second axis)."""
    @property
    def table(self) -> str:
        """The table as kintrel --show-table prints it."""
    @property
    def gic_form(self) -> str:
        """How the block writes its numbers: 'converted', 'bohr' or 'angstrom'."""
    @property
    def warnings(self) -> list[str]:
        """What looks wrong but need not be, one sentence each, as kintrel warns (without its 'kintrel: warning: ' prefix)."""
    @property
    def steps(self) -> int:
        """The number of scan steps."""
    @property
    def primary(self) -> int:
        """The primary coordinate, counted from 1 as kintrel's --primary."""
    @property
    def grid_steps(self) -> int | None:
        """The number of steps of a grid's second axis; None for a scan of one axis."""
    @property
    def optimisations(self) -> int:
        """How many optimisations the scan asks Gaussian for: steps + 1, times grid_steps + 1 for a grid."""
    def preview(self, path: _Path) -> None:
        """Writes the preview trajectory (kintrel's --debug-xyz): one XYZ frame per scan point with the scanned coordinates set, nothing relaxed; a grid's in the order Gaussian runs its points."""

def gic_scan(
    structure: _Path | GaussianInput | XyzFrame,
    specs: str | Iterable[str],
    steps: int = 10,
    primary: int = 1,
    *,
    frame: int | None = None,
    gic_form: str | None = None,
    step_units: str | None = None,
    grid: str | Iterable[str] | None = None,
    grid_steps: int | None = None,
) -> ScanBlock:
    """Plans a relaxed scan as kintrel does and returns its ScanBlock.

    structure is a path kintrel reads (.gjf, .com, .xyz, .log, .out), a GaussianInput or an
    XyzFrame; specs are kintrel's specifications ("4-58=1.2", "59-20", "1-2-3-4=-60"), one string
    or several; primary counts from 1. frame picks the geometry of an output (default: the last)
    or the frame of an XYZ file (default: the first), 1-based, negative from the end;
    gic_form is kintrel's --gic-form: "converted" (the default), "bohr" or "angstrom";
    step_units ("bohr" or "angstrom") is its older synonym. grid makes a two-dimensional scan as
    kintrel's --grid does: its specifications (one string or several) are the second axis, the
    first scanned in grid_steps steps (default: steps) at every point of the first axis, the
    others following it. Raises vorm.Error with kintrel's message."""

class PreviewScan:
    """A scan run with xtb as kintrel-preview runs it: one point per point of the Gaussian scan (but for one whose frame of xtb's trajectory does not read, which warnings name), with the coordinates xtb reached, its energies and geometries."""

    def __len__(self) -> int: ...
    def to_html(self, path: _Path) -> None:
        """Writes the page of the preview as kintrel-preview --html writes it: the plot, the molecule at every point and the table, linked, in one HTML file that needs no network."""
    def _repr_html_(self) -> str | None:
        """The page of to_html inside an iframe, so that a notebook shows the preview."""
    @property
    def numbers(self) -> list[int]:
        """The number of each point, from 1 as the Gaussian scan numbers them: 1, 2, ... steps + 1, without a point whose frame of xtb's trajectory does not read."""
    @property
    def names(self) -> list[str]:
        """The coordinates' names as kintrel names its variables ('RC2Cl1', 'DH1O2O3H4'), in the order given."""
    @property
    def kinds(self) -> list[str]:
        """Each coordinate's kind: 'bond', 'angle' or 'dihedral'."""
    @property
    def values(self) -> npt.NDArray[np.float64]:
        """Where xtb left each coordinate at each point, shape (points, coordinates): Angstrom for bonds, degrees for angles and dihedrals (in (-180, 180])."""
    @property
    def targets(self) -> npt.NDArray[np.float64]:
        """Where the scan puts each coordinate at each point, shape (points, coordinates)."""
    @property
    def energies(self) -> npt.NDArray[np.float64]:
        """xtb's energy of each point in Hartree, without the constraints' bias."""
    @property
    def relative(self) -> npt.NDArray[np.float64]:
        """The energies relative to the first point, in kcal/mol, as kintrel-preview shows them: nan for a point whose energy cannot be used (no finite number, or 0), which is no reference either."""
    @property
    def converged(self) -> list[bool]:
        """Whether xtb's optimisation of each point converged."""
    @property
    def failed(self) -> list[bool]:
        """Whether xtb failed on each point's row of a grid (its geometry, energy and values are then not numbers); all False for a scan of one axis."""
    @property
    def grid_steps(self) -> int | None:
        """The number of steps of a grid's second axis; None for a scan of one axis."""
    @property
    def symbols(self) -> list[str]:
        """The element of each atom."""
    @property
    def positions(self) -> npt.NDArray[np.float64]:
        """The relaxed geometry of each point in Angstrom, shape (points, atoms, 3)."""
    @property
    def highest(self) -> int | None:
        """The index (from 0) of the highest interior point, chosen as kintrel-profile chooses its TS guess: the converged point of highest energy above the converged points on either side, a point whose energy cannot be used (no finite number, or 0) passed over; None when no point is, and for a grid (whose saddle lowest_path gives)."""
    @property
    def grid(self) -> ScanGrid | None:
        """The grid of a preview of two axes (ScanGrid), as GaussianOutput.grid gives the Gaussian scan's: its shape, the scanned coordinates' names (kintrel's variables) and definitions, the values the preview steps them through, the energies and point numbers at each place (a failed row's nan and their numbers); None for one axis."""
    def lowest_path(
        self, from_point: int | None = None, to_point: int | None = None
    ) -> tuple[list[int], int]:
        """The lowest path across a grid from point from_point to point to_point, as GaussianOutput.lowest_path finds it on the Gaussian scan: (points, saddle), point numbers. Raises vorm.Error as that does ("No grid: the scan does not step two coordinates at once" for one axis)."""
    @property
    def warnings(self) -> list[str]:
        """What looks wrong, one sentence each, as kintrel-preview warns (without its prefix): the scan's warnings, then a coordinate off its target, a bond that forms or breaks outside the scanned coordinates, atoms too close, an energy jump."""
    @property
    def charge(self) -> int:
        """The charge xtb ran."""
    @property
    def multiplicity(self) -> int:
        """The multiplicity xtb ran."""
    @property
    def input(self) -> str:
        """The input file xtb read ($chrg, $spin, $constrain, $scan); of a grid, its column's."""
    @property
    def seconds(self) -> float:
        """xtb's wall time in seconds."""

def preview_scan(
    structure: _Path | GaussianInput | XyzFrame,
    specs: str | Iterable[str],
    steps: int = 10,
    primary: int = 1,
    *,
    method: str = "gfn2",
    charge: int | None = None,
    multiplicity: int | None = None,
    solvent: str | None = None,
    force_constant: float = 2.0,
    threads: int = 1,
    keep: _Path | None = None,
    xtb: _Path | None = None,
    frame: int | None = None,
    job: int | None = None,
    timeout: float | None = None,
    grid: str | Iterable[str] | None = None,
    grid_steps: int | None = None,
    jobs: int | None = None,
) -> PreviewScan:
    """Runs the scan kintrel plans with xtb, as kintrel-preview does, and returns its PreviewScan.

    structure, specs, steps, primary and frame as for gic_scan; job picks the job of a Gaussian
    input of several jobs or of an output. method is "gfn2", "gfn1" or "gfnff"; charge and
    multiplicity default to the structure's (else 0 and 1); solvent names one of xtb's ALPB
    solvents; force_constant is in Eh/bohr^2; threads sets OMP_NUM_THREADS; keep is a directory
    that receives xtb's input and output files; xtb is the program (default: xtb on PATH); timeout
    ends each xtb after that many seconds. grid and grid_steps make a grid as for gic_scan: xtb
    runs the column (the second axis with the first at its start), then a row of the first axis
    from each of its points, jobs of them at once (default: the processors / threads); a row that
    fails keeps the others, its points marked in failed. xtb runs without the GIL; Ctrl-C ends it
    and raises KeyboardInterrupt. Raises vorm.Error with kintrel-preview's messages (without its
    option names): a request that makes no sense, a structure xtb cannot take, xtb not found or
    failing (the message names its kept log)."""
