"""vorm.read_gaussian_output and vorm.GaussianOutput on the output reader's fixtures, against
cclib where it is installed, and over the shared corpus where it exists."""

import csv
import logging
import math
import os
import pathlib
import re
import subprocess

import numpy as np
import pytest
from conftest import EXAMPLES, FIXTURES, write

import vorm

LOGS = FIXTURES / "g16_log"

# cclib 1.6.2 converts Hartree to eV with this factor.
CCLIB_EV_PER_HARTREE = 27.21138505


def test_reads_geometries_energies_and_convergence():
    out = vorm.read_gaussian_output(LOGS / "water_opt.log")
    assert out.symbols == ["O", "H", "H"]
    assert len(out) == 3
    geometries = out.geometries
    assert [g.shape for g in geometries] == [(3, 3)] * 3
    assert all(g.dtype == np.float64 for g in geometries)
    np.testing.assert_array_equal(
        geometries[-1], [[0, 0, 0.122031], [0, 0.759342, -0.488126], [0, -0.759342, -0.488126]]
    )
    assert out.energies.dtype == np.float64 and out.energies.shape == (3,)
    assert out.energies.tolist() == [-76.4089533147, -76.4095126613, -76.4095288871]
    assert out.scf_energies.tolist() == out.energies.tolist()
    assert out.converged == [False, False, True]
    assert out.normal_termination is True
    assert repr(out) == "GaussianOutput(1 jobs, 3 geometries)"


@pytest.mark.parametrize("name", ["water_opt.log.gz", "water_opt_crlf.log"])
def test_compressed_and_crlf_outputs_read_the_same(name):
    plain = vorm.read_gaussian_output(LOGS / "water_opt.log")
    other = vorm.read_gaussian_output(str(LOGS / name))
    assert other.energies.tolist() == plain.energies.tolist()
    for a, b in zip(other.geometries, plain.geometries):
        np.testing.assert_array_equal(a, b)


def test_energies_beyond_scf_and_geometries_over_all_jobs():
    # An optimisation and an MP2 single point joined by --Link1--: three geometries counted
    # over both jobs, the MP2 energy where it was printed.
    two = vorm.read_gaussian_output(LOGS / "two_jobs.log")
    assert len(two.geometries) == 3
    assert two.scf_energies.tolist() == [-74.9620000123, -74.9659011234, -76.0107465155]
    assert two.energies.tolist() == [-74.9620000123, -74.9659011234, -76.2122945691]
    assert two.converged == [False, True, False]
    # ONIOM: the extrapolated energy beside the SCF energy of the last calculation.
    oniom = vorm.read_gaussian_output(LOGS / "methanol_oniom.log")
    assert (oniom.energies.tolist(), oniom.scf_energies.tolist()) == (
        [-115.6909821819],
        [-0.0523456789],
    )


def test_nan_where_no_energy_and_ends_other_than_normal():
    failed = vorm.read_gaussian_output(LOGS / "hydroxide_error.log")
    assert len(failed.geometries) == 1
    assert math.isnan(failed.energies[0]) and math.isnan(failed.scf_energies[0])
    assert failed.normal_termination is False
    assert failed.frame().comment == ""  # no energy to give
    cut = vorm.read_gaussian_output(LOGS / "water_opt_truncated.log")
    assert (len(cut.geometries), cut.normal_termination) == (2, False)
    # One job of a relaxed scan ended in error: the file did not end normally.
    assert vorm.read_gaussian_output(LOGS / "water_scan_relaxed.log").normal_termination is False


@pytest.mark.parametrize(
    "keep, cut",
    [
        (1.0, False),  # the whole file
        (0.6, True),  # cut in the middle of its compressed data
        (None, False),  # plain text cut short: nothing tells it from text that ends there
    ],
)
def test_compressed_stream_cut_tells_a_gzip_file_cut_short(tmp_path, keep, cut):
    if keep is None:
        text = (LOGS / "water_opt.log").read_bytes()
        path = tmp_path / "cut.log"
        path.write_bytes(text[: len(text) // 2])
    else:
        data = (LOGS / "water_opt.log.gz").read_bytes()
        path = tmp_path / "file.log.gz"
        path.write_bytes(data[: int(len(data) * keep)])
    out = vorm.read_gaussian_output(path)
    assert out.compressed_stream_cut is cut
    if cut:
        assert out.normal_termination is False
        assert len(out) < len(vorm.read_gaussian_output(LOGS / "water_opt.log"))


def test_frame_gives_a_geometry_as_an_xyz_frame_with_its_energy(tmp_path):
    out = vorm.read_gaussian_output(LOGS / "water_opt.log")
    first = out.frame(0)
    assert first.symbols == ["O", "H", "H"]
    np.testing.assert_array_equal(first.positions, out.geometries[0])
    assert first.comment == "E=-76.4089533147 MaxF=0.012345 RMSF=0.008123 MaxD=0.034567 RMSD=0.023456"
    assert out.frame().energy == out.frame(-1).energy == -76.4095288871
    # A trajectory of the optimisation, read back with the energies.
    path = tmp_path / "opt.xyz"
    vorm.write_xyz(path, [out.frame(i) for i in range(len(out))])
    assert [f.energy for f in vorm.read_xyz(path)] == out.energies.tolist()


@pytest.mark.parametrize(
    "name, points",
    [
        ("water_scan_relaxed.log", [1, 4, 5]),  # point 2 stopped unconverged at geometry 4
        ("h2o2_scan_unrelaxed.log", [0, 1, 2]),
        ("water_opt.log", []),
        ("two_jobs.log", []),
    ],
)
def test_scan_points_index_the_geometries(name, points):
    out = vorm.read_gaussian_output(LOGS / name)
    assert out.scan_points == points


def test_scan_points_count_the_geometries_of_earlier_jobs(tmp_path):
    # Two runs appended to one file: the scan's points come after the optimisation's three.
    both = write(
        tmp_path / "both.log",
        (LOGS / "water_opt.log").read_text() + (LOGS / "water_scan_relaxed.log").read_text(),
    )
    assert vorm.read_gaussian_output(both).scan_points == [4, 7, 8]


@pytest.mark.parametrize(
    "path",
    [LOGS / "water_scan_relaxed.log", LOGS / "h2o2_scan_unrelaxed.log",
     FIXTURES / "profile" / "h2o2_scan_relaxed.log", EXAMPLES / "sn2_scan.log"],
    ids=lambda path: path.name,
)
def test_scan_points_are_kintrel_profiles(tmp_path, kintrel_profile, path):
    csv_path = tmp_path / "profile.csv"
    done = subprocess.run([kintrel_profile, path, "--csv", csv_path], capture_output=True, check=False)
    assert done.returncode == 0, done.stderr
    with open(csv_path, newline="") as table:
        rows = list(csv.DictReader(table))
    out = vorm.read_gaussian_output(path)
    points = out.scan_points
    assert [float(row["energy_hartree"]) for row in rows] == out.energies[points].tolist()
    assert [row["converged"] == "yes" for row in rows] == [
        out.converged[p] or path.name == "h2o2_scan_unrelaxed.log" for p in points
    ]


# An energy as a damaged or edited output prints it, in place of scan point 3's, and what it
# reads as; kintrel-profile keeps the point and names it.
DAMAGED = [
    ("1e999", math.inf, "point 3 has no finite energy (inf)"),
    ("NaN", math.nan, "point 3 has no finite energy (nan)"),
    ("0.0", 0.0, "point 3 has the energy 0, which no calculation gives"),
]


@pytest.mark.parametrize("printed, value, warning", DAMAGED, ids=[d[0] for d in DAMAGED])
def test_an_energy_that_cannot_be_used_keeps_its_scan_point(
    tmp_path, kintrel_profile, printed, value, warning
):
    text = (EXAMPLES / "sn2_scan.log").read_text()
    assert text.count("=  -3074.01803854 ") == 1
    path = write(tmp_path / "damaged.log", text.replace("=  -3074.01803854 ", f"=  {printed} "))
    out = vorm.read_gaussian_output(path)
    whole = vorm.read_gaussian_output(EXAMPLES / "sn2_scan.log")
    assert out.scan_points == whole.scan_points
    energies = out.energies[out.scan_points].tolist()
    assert len(energies) == 9
    assert math.isnan(energies[2]) if math.isnan(value) else energies[2] == value
    assert energies[:2] + energies[3:] == (
        whole.energies[whole.scan_points].tolist()[:2] + whole.energies[whole.scan_points].tolist()[3:]
    )
    csv_path = tmp_path / "profile.csv"
    done = subprocess.run(
        [kintrel_profile, path, "--csv", csv_path], capture_output=True, text=True, check=False
    )
    assert done.returncode == 0, done.stderr
    assert done.stderr == (
        f"kintrel-profile: warning: {warning}; it is left out of the relative energies\n"
    )
    with open(csv_path, newline="") as table:
        rows = list(csv.DictReader(table))
    assert [row["point"] for row in rows] == [str(n) for n in range(1, 10)]
    assert rows[2]["relative_kcal_mol"] == ""
    assert rows[0]["relative_kcal_mol"] == "0.000000"


@pytest.mark.parametrize("index", [3, -4])
def test_frame_refuses_an_index_outside_the_geometries(index):
    out = vorm.read_gaussian_output(LOGS / "water_opt.log")
    with pytest.raises(IndexError) as raised:
        out.frame(index)
    assert str(raised.value) == f"geometry index {index} out of range (the output has 3 geometries)"


def test_reader_messages(tmp_path):
    missing = tmp_path / "missing.log"
    prose = write(tmp_path / "notes.log", "These are not Gaussian's words.\n")
    broken = write(
        tmp_path / "broken.log",
        (LOGS / "water_opt.log").read_text().replace("0.122031", "0.12x031", 1),
    )
    for path, kind in [(missing, FileNotFoundError), (tmp_path, IsADirectoryError)]:
        with pytest.raises(kind) as raised:
            vorm.read_gaussian_output(path)
        assert raised.value.filename == str(path)
    with pytest.raises(vorm.Error) as raised:
        vorm.read_gaussian_output(prose)
    assert str(raised.value) == f"Not Gaussian output: {prose}"
    with pytest.raises(vorm.Error, match=r"^Malformed geometry at line \d+ of .*broken\.log: "):
        vorm.read_gaussian_output(broken)


def distances(positions):
    return np.linalg.norm(positions[:, None, :] - positions[None, :, :], axis=-1)


def test_agrees_with_cclib():
    cclib = pytest.importorskip("cclib")
    for name in ["water_scan_relaxed.log", "h2o2_scan_unrelaxed.log"]:
        ours = vorm.read_gaussian_output(LOGS / name)
        theirs = cclib.io.ccread(str(LOGS / name), loglevel=logging.ERROR)
        assert len(ours.geometries) == len(theirs.atomcoords)
        assert theirs.atomnos.tolist() == [{"H": 1, "O": 8}[s] for s in ours.symbols]
        # cclib takes the standard orientation, the reader the input orientation: the same
        # molecule turned, so the distances agree.
        for a, b in zip(ours.geometries, theirs.atomcoords):
            np.testing.assert_allclose(distances(a), distances(b), atol=1e-5)
        np.testing.assert_allclose(
            ours.scf_energies, theirs.scfenergies / CCLIB_EV_PER_HARTREE, rtol=0, atol=1e-8
        )


def corpus_outputs():
    shared = os.environ.get("VORM_SHARED_DIR")
    directory = pathlib.Path(shared) / "corpus" / "g16_log" if shared else None
    if directory is None or not (directory / "CCLIB_FIGURES.tsv").is_file():
        return None, {}
    with open(directory / "CCLIB_FIGURES.tsv", newline="") as table:
        return directory, {row["file"]: row for row in csv.DictReader(table, delimiter="\t")}


def test_corpus_outputs_read_as_cclib_reads_them():
    directory, figures = corpus_outputs()
    if directory is None:
        pytest.skip("no shared corpus of Gaussian outputs")
    for name, row in figures.items():
        out = vorm.read_gaussian_output(directory / name)
        geometries = out.geometries
        # The Python layer keeps geometries, energies and convergence aligned.
        assert len(geometries) == len(out.energies) == len(out.converged) == int(row["geometries"])
        assert all(g.shape == (int(row["natom"]), 3) for g in geometries), name
        scf = [e for e in out.scf_energies if not math.isnan(e)]
        assert scf[-1] == pytest.approx(float(row["last_scf_energy_eV"]) / CCLIB_EV_PER_HARTREE,
                                        abs=1e-6), name
        assert any(out.converged) == (row["optdone"] == "True"), name


def test_corpus_energies_are_those_of_each_jobs_level():
    """The energy of the last geometry against cclib's array for the job's level: coupled
    cluster against ccenergies, Moller-Plesset against the last mpenergies entry, the rest
    against scfenergies. cclib has no total energy of an excited state: those jobs give the last
    "Total Energy, E(...)" line the output prints, a CIS(D) job the E(CIS(D)) of that state."""
    cclib = pytest.importorskip("cclib")
    directory, figures = corpus_outputs()
    if directory is None:
        pytest.skip("no shared corpus of Gaussian outputs")
    compared = 0
    for name in figures:
        out = vorm.read_gaussian_output(directory / name)
        theirs = cclib.io.ccread(str(directory / name), loglevel=logging.ERROR)
        ours = out.energies[-1]
        method = out.jobs[-1].route.lower()
        if "cis(d" in method:
            # The CIS(D) correction of the state followed, not the CIS energy before it.
            text = (directory / name).read_text(errors="replace")
            state = re.search(r"^ Excited State +(\d+):.*\n(?:.*\n)*? This state for optimization",
                              text, re.MULTILINE).group(1)
            corrected = re.search(r"CiSingles state +%s\n(?:.*\n)*? CIS\(D\) Total .*E\(CIS\(D\)\)= +(\S+)"
                                  % state, text).group(1)
            assert ours == float(corrected), name
            cis = re.findall(r"^ Total Energy, E\([^)]*\) =\s*(\S+)", text, re.MULTILINE)
            assert ours != float(cis[-1]), name
        elif any(word in method for word in ("td=", "td(", "cis", "eomccsd")):
            # The followed state's total energy, as the output prints it.
            text = (directory / name).read_text(errors="replace")
            printed = re.findall(r"^ Total Energy, E\([^)]*\) =\s*(\S+)", text, re.MULTILINE)
            assert ours == float(printed[-1]), name
            assert ours > out.scf_energies[-1] or "eomccsd" in method, name
        elif any(word in method for word in ("ccsd", "ccd")):
            assert ours == pytest.approx(theirs.ccenergies[-1] / CCLIB_EV_PER_HARTREE, abs=1e-6), name
        elif re.search(r"\bmp[2-5]", method):
            assert ours == pytest.approx(theirs.mpenergies[-1][-1] / CCLIB_EV_PER_HARTREE, abs=1e-6), name
        else:
            assert ours == pytest.approx(theirs.scfenergies[-1] / CCLIB_EV_PER_HARTREE, abs=1e-6), name
        compared += 1
    assert compared == len(figures)


def test_jobs_say_what_they_echoed_and_how_they_ended():
    two = vorm.read_gaussian_output(LOGS / "two_jobs.log")
    assert [type(job).__name__ for job in two.jobs] == ["OutputJob", "OutputJob"]
    for job in two.jobs:
        assert job.route.startswith("#")
        assert (job.charge, job.multiplicity) == job.charges_and_multiplicities[0]
        assert len(job.atomic_numbers) == len(two.symbols)
        assert job.normal_termination and job.error is None
    failed = vorm.read_gaussian_output(LOGS / "hydroxide_error.log").jobs[-1]
    assert not failed.normal_termination
    assert failed.error and "termination" not in failed.error
    cut = vorm.read_gaussian_output(LOGS / "water_opt_truncated.log").jobs[-1]
    assert cut.error == "the output stops before the job ended"
    # A job keeps its output alive.
    job = vorm.read_gaussian_output(LOGS / "water_opt.log").jobs[0]
    assert job.atomic_numbers == [8, 1, 1]


@pytest.mark.parametrize(
    "name, error",
    [
        ("water_opt.log", None),
        ("two_jobs.log", None),
        ("hydroxide_error.log", "Convergence failure -- run terminated."),
        ("water_opt_truncated.log", "the output stops before the job ended"),
        # Link 9999 ends the scan because point 2 ran out of steps.
        ("water_scan_relaxed.log", "Optimization stopped. -- Number of steps exceeded,  NStep=   3"),
    ],
)
def test_the_file_says_how_it_ended_as_its_jobs_do(name, error):
    out = vorm.read_gaussian_output(LOGS / name)
    assert out.normal_termination == all(job.normal_termination for job in out.jobs)
    assert out.normal_termination == (error is None)
    assert out.error == error
    assert out.jobs[-1].error == error


def test_a_dynamics_trajectory_gives_its_steps():
    out = vorm.read_gaussian_output(LOGS / "water_bomd.log")
    assert [job.dynamics for job in out.jobs] == ["BOMD"]
    assert vorm.read_gaussian_output(LOGS / "water_opt.log").jobs[0].dynamics is None
    # Steps 2, 3 (as Gaussian reintegrated it) and 4 with their potential energies; no SCF
    # line belongs to a step, and no step is an optimised geometry.
    assert len(out) == 3
    assert out.energies.tolist() == [-74.9659011, -74.96465, -74.96312]
    assert np.isnan(out.scf_energies).all()
    assert out.converged == [False, False, False]
    assert out.scan_points == []
    bohr = 0.529177210903
    np.testing.assert_allclose(
        out.geometries[1], np.array([[0, 0, 0.225], [0, 1.44, -0.895], [0, -1.44, -0.895]]) * bohr,
        rtol=0, atol=1e-15)
