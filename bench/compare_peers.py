#!/usr/bin/python3
"""Compares what vorm reads from the peers' own test material with what the peers read.

Usage (from the repository root, after a build with the Python package):

    PYTHONPATH=build/release/python /usr/bin/python3 bench/compare_peers.py \\
        --cclib CCLIB_CHECKOUT --openbabel OPENBABEL_CHECKOUT [--ase ASE_TEST_DIR] [--list]

CCLIB_CHECKOUT is a checkout of cclib (its data/Gaussian folder of regression outputs and
inputs is read), OPENBABEL_CHECKOUT one of Open Babel (test/testgauss/*.log.gz, the XYZ files of
test/files and the Gaussian outputs of test/files/fuzz_regress that are no CVE reproducers),
ASE_TEST_DIR the test folder of an ASE installation (default: that of the ase package Python
imports, Debian's python3-ase: ase/test/fio/test_gaussian.py, test_gaussian_out.py and
test_extxyz.py hold the texts read here). Nothing of theirs is copied anywhere: the files are
read where they are, and ASE's texts and the structures ASE writes live in a temporary folder.
A material whose path is not given (or not there) is left out, and so is a peer that is not
installed: cclib (Debian's python3-cclib), Open Babel's obabel (openbabel), ASE (python3-ase).
Gaussian inputs are compared with ASE only: Open Babel writes them but reads only Z-matrix
input (gzmat), which vorm does not read, and cclib reads outputs.

Each quantity compared is one line: AGREE or DIFFER, the file, the quantity, the peer, vorm's
value and the peer's; --list prints every line, the default only the differences. A quantity
vorm does not read by design (a Z-matrix or a geometry from the checkpoint file in an input)
is counted apart as not compared, with vorm's reason. The last line counts them.
"""

import argparse
import ast
import logging
import math
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import warnings

import numpy as np

import vorm

CCLIB_EV = 27.21138505         # cclib 1.6's conversion of Hartree to eV
OB_KCAL = 627.509469           # Open Babel's Hartree in kcal/mol (HARTEE_TO_KCALPERMOL)
DISTANCE_TOLERANCE = 1e-5      # Angstrom: the printed digits of two orientations
OB_DISTANCE_TOLERANCE = 3e-5   # Angstrom: obabel writes 5 decimals
ENERGY_TOLERANCE = 1e-6        # Hartree: cclib and ASE give eV, converted back

# Parameters of ASE's Gaussian input reader that are no route keywords: the molecule's,
# the sections after it, and link 0 lines (ase.io.gaussian._link0_keys, _link0_special).
ASE_NOT_ROUTE = {"charge", "mult", "spinlist", "zefflist", "qmomlist", "nmagmlist", "znuclist",
                 "radnuclearlist", "isolist", "basis_set", "output_type", "method", "basis",
                 "fitting_basis", "addsec", "readiso", "temperature", "pressure", "scale",
                 "basisfile", "extra", "ioplist"}


class Tally:
    def __init__(self, show_all):
        self.show_all = show_all
        self.agree = 0
        self.differ = []
        self.skipped = []

    def check(self, name, quantity, peer, ours, theirs, same):
        line = f"{'AGREE' if same else 'DIFFER'}\t{name}\t{quantity}\t{peer}\t{ours}\t{theirs}"
        if same:
            self.agree += 1
        else:
            self.differ.append(line)
        if self.show_all or not same:
            print(line)

    def skip(self, name, peer, reason):
        self.skipped.append((name, peer, reason))
        print(f"NOT COMPARED\t{name}\t{peer}\t{reason}")

    def close(self):
        total = self.agree + len(self.differ)
        print(f"{self.agree} of {total} quantities agree; {len(self.differ)} differ; "
              f"{len(self.skipped)} files by peer not compared")


def distances(positions):
    p = np.asarray(positions, dtype=float)
    return np.sqrt(((p[:, None, :] - p[None, :, :]) ** 2).sum(axis=2))


def same_shape(ours, theirs, tolerance=DISTANCE_TOLERANCE):
    """Whether two geometries of one molecule agree up to a rotation: their distances."""
    ours = np.asarray(ours, dtype=float)
    theirs = np.asarray(theirs, dtype=float)
    if ours.shape != theirs.shape:
        return False, f"{len(ours)} atoms", f"{len(theirs)} atoms"
    worst = float(np.abs(distances(ours) - distances(theirs)).max()) if len(ours) else 0.0
    return worst <= tolerance, f"max distance difference {worst:.1e}", "Angstrom"


def label(path, root):
    try:
        return str(pathlib.Path(path).relative_to(root))
    except ValueError:
        return pathlib.Path(path).name


def run(args):
    done = subprocess.run(args, capture_output=True, text=True, errors="replace", check=False)
    return done.stdout, done.stderr


# ---- Open Babel ---------------------------------------------------------------------------

def obabel_frames(path, fmt):
    """Every molecule obabel writes from the file, as (symbols, positions, title) tuples."""
    out, _ = run(["obabel", f"-i{fmt}", str(path), "-oxyz"])
    frames = []
    lines = out.splitlines()
    i = 0
    while i < len(lines):
        if not lines[i].strip().isdigit():
            i += 1
            continue
        n = int(lines[i])
        title = lines[i + 1] if i + 1 < len(lines) else ""
        rows = [line.split() for line in lines[i + 2:i + 2 + n]]
        frames.append(([r[0] for r in rows], [[float(v) for v in r[1:4]] for r in rows], title))
        i += 2 + n
    return frames


def obabel_report(path, fmt):
    """The total charge and spin multiplicity obabel reports (it leaves out 0 and 1)."""
    out, _ = run(["obabel", f"-i{fmt}", str(path), "-oreport"])
    charge = re.search(r"^TOTAL CHARGE: (-?\d+)", out, re.MULTILINE)
    spin = re.search(r"^TOTAL SPIN: (\d+)", out, re.MULTILINE)
    return (int(charge.group(1)) if charge else 0, int(spin.group(1)) if spin else 1)


def ase_images(path, fmt, name, tally):
    """Every structure ASE reads from the file; none (said) when ASE fails on it."""
    import ase.io
    try:
        return ase.io.read(str(path), index=":", format=fmt)
    except Exception as error:  # a peer that fails on the file is its own finding
        tally.skip(name, "ASE", f"ASE fails: {type(error).__name__}")
        return []


# ---- Gaussian outputs -------------------------------------------------------------------------

def compare_output(path, name, tally, peers):
    try:
        out = vorm.read_gaussian_output(path)
    except vorm.Error as error:
        tally.skip(name, "every peer", f"vorm refuses: {error}")
        return
    geometries = out.geometries
    ours_last = geometries[-1] if geometries else np.zeros((0, 3))
    scf = [e for e in out.scf_energies if not math.isnan(e)]
    job = out.jobs[-1]

    if "cclib" in peers:
        cclib = peers["cclib"]
        try:
            data = cclib.io.ccread(str(path), loglevel=logging.ERROR)
        except Exception as error:  # a peer that fails on the file is its own finding
            data = None
            tally.skip(name, "cclib", f"cclib fails: {type(error).__name__}")
        if data is not None and len(getattr(data, "atomcoords", [])) == 0:
            tally.skip(name, "cclib", "cclib reads no geometry")
        elif data is not None:
            tally.check(name, "atoms", "cclib", len(out.symbols), data.natom,
                        len(out.symbols) == data.natom)
            tally.check(name, "geometries", "cclib", len(geometries), len(data.atomcoords),
                        len(geometries) == len(data.atomcoords))
            if hasattr(data, "scfenergies") and scf:
                theirs = data.scfenergies[-1] / CCLIB_EV
                tally.check(name, "last SCF energy", "cclib", scf[-1], theirs,
                            abs(scf[-1] - theirs) <= ENERGY_TOLERANCE)
            route = job.route.lower()
            theirs = None
            if re.search(r"\bccs?d|qcisd", route) and hasattr(data, "ccenergies"):
                theirs = data.ccenergies[-1] / CCLIB_EV
            elif re.search(r"\bmp[2-5]", route) and hasattr(data, "mpenergies"):
                theirs = data.mpenergies[-1][-1] / CCLIB_EV
            if theirs is not None and "cis" not in route:
                ours = out.energies[-1]
                tally.check(name, "energy at the job's level", "cclib", ours, theirs,
                            abs(ours - theirs) <= ENERGY_TOLERANCE)
            if (hasattr(data, "scfenergies") and len(data.scfenergies) == len(data.atomcoords)
                    and job.dynamics is None):
                # cclib gives one SCF energy per geometry here: each must be the one printed
                # for that geometry (the steps of a trajectory have their EPot instead).
                ours = out.scf_energies
                theirs = data.scfenergies / CCLIB_EV
                tally.check(name, "SCF energy of each geometry", "cclib",
                            " ".join(f"{e:.9f}" for e in ours), " ".join(f"{e:.9f}" for e in theirs),
                            len(ours) == len(theirs) and
                            bool(np.all(np.abs(ours - theirs) <= ENERGY_TOLERANCE)))
            same, ours, theirs = same_shape(ours_last, data.atomcoords[-1])
            tally.check(name, "last geometry", "cclib", ours, theirs, same)
            tally.check(name, "charge", "cclib", job.charge, data.charge, job.charge == data.charge)
            tally.check(name, "multiplicity", "cclib", job.multiplicity, data.mult,
                        job.multiplicity == data.mult)

    if "obabel" in peers:
        frames = obabel_frames(path, "g09")
        if frames:
            symbols, positions, _ = frames[-1]
            tally.check(name, "atoms", "Open Babel", len(out.symbols), len(symbols),
                        len(out.symbols) == len(symbols))
            same, ours, theirs = same_shape(ours_last, positions, OB_DISTANCE_TOLERANCE)
            tally.check(name, "last geometry", "Open Babel", ours, theirs, same)
            energy = re.search(r"Energy: (\S+)", frames[-1][2])
            if energy and scf:
                theirs = float(energy.group(1)) / OB_KCAL
                tally.check(name, "last SCF energy", "Open Babel", scf[-1], theirs,
                            abs(scf[-1] - theirs) <= ENERGY_TOLERANCE)
            charge, spin = obabel_report(path, "g09")
            tally.check(name, "charge", "Open Babel", job.charge, charge, job.charge == charge)
            tally.check(name, "multiplicity", "Open Babel", job.multiplicity, spin,
                        job.multiplicity == spin)
        else:
            tally.skip(name, "Open Babel", "obabel reads no molecule")

    if "ase" in peers:
        import ase.units
        images = ase_images(path, "gaussian-out", name, tally)
        if images:
            last = images[-1]
            tally.check(name, "atoms", "ASE", len(out.symbols), len(last),
                        len(out.symbols) == len(last))
            same, ours, theirs = same_shape(ours_last, last.positions)
            tally.check(name, "last geometry", "ASE", ours, theirs, same)
            energy = None
            try:
                energy = last.get_potential_energy()
            except Exception:
                pass
            if energy is not None:
                ours = out.energies[-1]
                theirs = energy / ase.units.Hartree
                tally.check(name, "last energy", "ASE", ours, theirs,
                            abs(ours - theirs) <= ENERGY_TOLERANCE)


# ---- Gaussian inputs --------------------------------------------------------------------------

def route_has(words, keyword):
    """Whether the route words hold `keyword` as a keyword, a method or a basis: at the start of
    a word, after its "#", or after a "/", and followed by nothing, "=", "(" or "/"."""
    text = " ".join(words).lower()
    return re.search(r"(^|[\s#/])" + re.escape(keyword.lower()) + r"($|[\s=(/])", text) is not None


def compare_input(path, name, tally, peers):
    try:
        job = vorm.GaussianInput.read(path)
    except vorm.Error as error:
        tally.skip(name, "every peer", f"vorm refuses by design: {error}")
        return
    # Translation vectors (Tv) stand in the molecule section as Gaussian reads it; ASE makes
    # them its cell, so the atoms are the rest.
    atoms_kept = [i for i, symbol in enumerate(job.symbols) if symbol.lower() != "tv"]
    positions = job.positions[atoms_kept]
    count = len(atoms_kept)

    if "ase" in peers:
        import ase.io
        try:
            atoms = ase.io.read(str(path), format="gaussian-in", attach_calculator=True)
        except Exception as error:
            atoms = None
            tally.skip(name, "ASE", f"ASE fails: {type(error).__name__}: {error}")
        if atoms is not None:
            tally.check(name, "atoms", "ASE", count, len(atoms), count == len(atoms))
            if count == len(atoms):
                worst = float(np.abs(positions - atoms.positions).max()) if count else 0.0
                tally.check(name, "coordinates", "ASE", f"max difference {worst:.1e}",
                            "Angstrom", worst <= 1e-9)
            params = atoms.calc.parameters
            tally.check(name, "charge", "ASE", job.charge, params.get("charge"),
                        job.charge == params.get("charge"))
            tally.check(name, "multiplicity", "ASE", job.multiplicity, params.get("mult"),
                        job.multiplicity == params.get("mult"))
            from ase.io.gaussian import _link0_keys, _link0_special
            skipped = ASE_NOT_ROUTE | set(_link0_keys) | set(_link0_special)
            theirs = sorted(k for k in params if k.lower() not in skipped)
            theirs += [params[k] for k in ("method", "basis", "fitting_basis") if params.get(k)]
            missing = [k for k in theirs if not route_has(job.route, k)]
            tally.check(name, "route keywords", "ASE", " ".join(job.route),
                        " ".join(theirs) + (f" (not in vorm's: {' '.join(missing)})"
                                            if missing else ""), not missing)


# ---- XYZ ----------------------------------------------------------------------------------------

def compare_xyz(path, name, tally, peers):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            frames = vorm.read_xyz(path)
        except vorm.Error as error:
            tally.check(name, "read", "vorm", str(error), "-", False)
            return
    for warning in caught:
        print(f"NOTE\t{name}\tvorm warns: {warning.message}")

    if "ase" in peers:
        images = ase_images(path, "extxyz", name, tally)
        if images:
            tally.check(name, "frames", "ASE", len(frames), len(images),
                        len(frames) == len(images))
            last = images[-1]
            tally.check(name, "atoms of the last frame", "ASE", len(frames[-1]), len(last),
                        len(frames[-1]) == len(last))
            if len(frames[-1]) == len(last):
                worst = float(np.abs(frames[-1].positions - last.positions).max())
                tally.check(name, "last coordinates", "ASE", f"max difference {worst:.1e}",
                            "Angstrom", worst <= 1e-9)

    if "obabel" in peers:
        theirs = obabel_frames(path, "xyz")
        if theirs:
            tally.check(name, "frames", "Open Babel", len(frames), len(theirs),
                        len(frames) == len(theirs))
            symbols, positions, _ = theirs[-1]
            tally.check(name, "atoms of the last frame", "Open Babel", len(frames[-1]),
                        len(symbols), len(frames[-1]) == len(symbols))
            if len(frames[-1]) == len(symbols):
                worst = float(np.abs(frames[-1].positions - np.asarray(positions)).max())
                tally.check(name, "last coordinates", "Open Babel",
                            f"max difference {worst:.1e}", "Angstrom", worst <= 6e-6)
        else:
            tally.skip(name, "Open Babel", "obabel reads no molecule")


# ---- ASE's own material ---------------------------------------------------------------------

def ase_texts(test_dir, work):
    """Files holding the Gaussian and XYZ texts of ASE's tests, and XYZ files ASE writes of
    structures like those its tests write (molecules, a trajectory, a periodic cell with its
    vectors after the atoms)."""
    files = []
    fio = pathlib.Path(test_dir) / "fio"
    sources = {"test_gaussian.py": "gjf", "test_gaussian_out.py": "log", "test_extxyz.py": "xyz"}
    for source, kind in sources.items():
        if not (fio / source).is_file():
            continue
        tree = ast.parse((fio / source).read_text())
        count = 0
        for node in ast.walk(tree):
            if not isinstance(node, ast.Constant) or not isinstance(node.value, str):
                continue
            text = textwrap.dedent(node.value)
            if kind == "gjf" and not re.search(r"^\s*#", text, re.MULTILINE):
                continue
            if kind == "gjf" and not re.search(r"^-?\d+ \d+\s*$", text, re.MULTILINE):
                continue
            if kind == "log" and "Entering Gaussian System" not in text:
                continue
            if kind == "xyz" and not re.match(r"\s*\d+\s*\n", text):
                continue
            count += 1
            target = work / f"ase_{source[:-3]}_{count}.{kind}"
            target.write_text(text.lstrip("\n") if kind != "log" else text)
            files.append((target, kind))
    try:
        import ase.build
        import ase.io
    except ImportError:
        return files
    written = [
        ("ase_written_water.xyz", [ase.build.molecule("H2O")], "xyz", {}),
        ("ase_written_trajectory.xyz",
         [ase.build.molecule("CH4")] + [ase.build.molecule("CH4") for _ in range(2)], "xyz", {}),
        ("ase_written_si_cell.xyz", [ase.build.bulk("Si")] * 3, "extxyz", {"vec_cell": True}),
        ("ase_written_extended.xyz", [ase.build.molecule("C6H6")], "extxyz", {}),
    ]
    for index, (file_name, images, fmt, options) in enumerate(written):
        for k, image in enumerate(images):
            image.positions += 0.01 * k * (index + 1)
        target = work / file_name
        ase.io.write(str(target), images, format=fmt, **options)
        files.append((target, "xyz"))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cclib", help="a cclib checkout (its data/Gaussian is read)")
    parser.add_argument("--openbabel", help="an Open Babel checkout (its test files are read)")
    parser.add_argument("--ase", help="ASE's test folder (default: the installed ase's)")
    parser.add_argument("--list", action="store_true", help="print every quantity compared")
    options = parser.parse_args()

    peers = {}
    try:
        import cclib
        peers["cclib"] = cclib
    except ImportError:
        print("cclib is not installed: left out", file=sys.stderr)
    if shutil.which("obabel"):
        peers["obabel"] = True
    else:
        print("obabel is not installed: left out", file=sys.stderr)
    ase_dir = options.ase
    try:
        import ase
        peers["ase"] = True
        if ase_dir is None:
            ase_dir = str(pathlib.Path(ase.__file__).parent / "test")
    except ImportError:
        print("ASE is not installed: left out", file=sys.stderr)

    tally = Tally(options.list)
    if options.cclib and (pathlib.Path(options.cclib) / "data" / "Gaussian").is_dir():
        root = pathlib.Path(options.cclib) / "data" / "Gaussian"
        for path in sorted(root.rglob("*")):
            suffix = path.suffix.lower()
            if suffix in (".log", ".out"):
                compare_output(path, "cclib:" + label(path, root), tally, peers)
            elif suffix in (".gjf", ".com", ".in"):
                compare_input(path, "cclib:" + label(path, root), tally, peers)
    elif options.cclib:
        print(f"no data/Gaussian in {options.cclib}: cclib's material left out", file=sys.stderr)

    if options.openbabel and (pathlib.Path(options.openbabel) / "test").is_dir():
        root = pathlib.Path(options.openbabel) / "test"
        for path in sorted((root / "testgauss").glob("*.log*")):
            compare_output(path, "openbabel:" + label(path, root), tally, peers)
        for path in sorted((root / "files" / "fuzz_regress").glob("*.g09")):
            if not path.name.startswith("cve-"):
                compare_output(path, "openbabel:" + label(path, root), tally, peers)
        for path in sorted((root / "files").glob("*.xyz")):
            compare_xyz(path, "openbabel:" + label(path, root), tally, peers)
    elif options.openbabel:
        print(f"no test folder in {options.openbabel}: Open Babel's material left out",
              file=sys.stderr)

    if ase_dir and (pathlib.Path(ase_dir) / "fio").is_dir():
        with tempfile.TemporaryDirectory() as work:
            for path, kind in ase_texts(ase_dir, pathlib.Path(work)):
                name = "ase:" + path.name
                if kind == "gjf":
                    compare_input(path, name, tally, peers)
                elif kind == "log":
                    compare_output(path, name, tally, peers)
                else:
                    compare_xyz(path, name, tally, peers)
    tally.close()


if __name__ == "__main__":
    main()
