"""vorm.to_ase and vorm.from_ase; skipped where ASE is not installed, but for the message that
says it is missing."""

import builtins
import io

import numpy as np
import pytest
from conftest import EXAMPLES, FIXTURES

import vorm

WATER = """\
#p hf/sto-3g opt

water

0 1
O -1 0.0 0.0 0.1173
H 0 0.0 0.7572 -0.4692
H 0.0 -0.7572 -0.4692

"""


@pytest.fixture
def ase():
    return pytest.importorskip("ase")


def test_xyz_frame_to_atoms_keeps_the_comment_values(ase):
    frame = vorm.read_xyz(FIXTURES / "tool" / "hcn_opt_trajectory.xyz")[1]
    atoms = vorm.to_ase(frame)
    assert isinstance(atoms, ase.Atoms)
    assert atoms.get_chemical_symbols() == ["H", "C", "N"]
    np.testing.assert_array_equal(atoms.positions, frame.positions)
    assert atoms.info == {
        "comment": frame.comment, "energy": -93.4201111, "charge": 0, "multiplicity": 1,
    }
    bare = vorm.to_ase(vorm.XyzFrame(["O"], [[0, 0, 0]]))
    assert bare.info == {"comment": ""}


def test_gaussian_input_to_atoms_keeps_frozen_atoms_and_job_values(ase):
    job = vorm.GaussianInput.from_string(WATER)
    atoms = vorm.to_ase(job)
    assert atoms.get_chemical_symbols() == ["O", "H", "H"]
    np.testing.assert_array_equal(atoms.positions, job.positions)
    assert atoms.info == {"title": "water", "charge": 0, "multiplicity": 1}
    (constraint,) = atoms.constraints
    assert isinstance(constraint, ase.constraints.FixAtoms)
    assert constraint.get_indices().tolist() == [0]
    assert not atoms.pbc.any()


def test_labels_as_gaussian_reads_them(ase, tmp_path):
    job = vorm.GaussianInput(["6", "C12", "cl", "Bq", "X"], np.eye(5, 3), title="labels")
    assert vorm.to_ase(job).numbers.tolist() == [6, 6, 17, 0, 0]
    # A ghost written after its element, in any case, is a ghost in every form.
    ghosts = vorm.GaussianInput.from_string(
        "#p sp hf/sto-3g\n\nghosts\n\n0 1\nHe-Bq 0 0 0\nh-bq 0 0 1\nO 0 0 2\n\n"
    )
    assert vorm.to_ase(ghosts).numbers.tolist() == [0, 0, 8]
    path = tmp_path / "ghost.xyz"
    path.write_text("2\n\nHe-Bq 0 0 0\nO 0 0 1\n")
    frame = vorm.read_xyz(str(path))[0]
    assert vorm.to_ase(frame).numbers.tolist() == [0, 8]


@pytest.mark.parametrize(
    "symbols, message",
    [
        (["O", "Qq"], "Atom 2 has the label 'Qq', which names no element"),
        (
            ["N", "CA", "OT1"],
            "Atom 3 has the label 'OT1', which names no element; "
            "the labels look like atom names (PDB, CHARMM), not elements",
        ),
    ],
)
def test_labels_that_name_no_element_are_refused_as_kintrel_refuses_them(
    ase, tmp_path, symbols, message
):
    job = vorm.GaussianInput(symbols, np.eye(len(symbols), 3))
    with pytest.raises(vorm.Error) as raised:
        vorm.to_ase(job)
    assert str(raised.value) == message
    text = f"{len(symbols)}\n\n" + "".join(f"{s} {i} 0 0\n" for i, s in enumerate(symbols))
    path = tmp_path / "labels.xyz"
    path.write_text(text)
    frame = vorm.read_xyz(str(path))[0]
    # The record keeps a label that names no element as the file writes it.
    assert frame.symbols[-1] == symbols[-1]
    with pytest.raises(vorm.Error) as raised:
        vorm.to_ase(frame)
    assert str(raised.value) == message


def test_lattice_vectors_become_the_periodic_cell(ase):
    job = vorm.GaussianInput(
        ["C", "C", "Tv"], [[0, 0, 0], [1.42, 0, 0], [2.46, 0, 0]], title="chain"
    )
    job.freeze(1)
    atoms = vorm.to_ase(job)
    assert atoms.get_chemical_symbols() == ["C", "C"]
    assert atoms.pbc.tolist() == [True, False, False]
    np.testing.assert_array_equal(atoms.cell[0], [2.46, 0, 0])
    assert atoms.constraints[0].get_indices().tolist() == [1]
    back = vorm.from_ase(atoms, route="#p pbepbe/6-31g", title="chain")
    assert back.symbols == ["C", "C", "Tv"]
    np.testing.assert_array_equal(back.positions, job.positions)
    assert back.freeze_codes == [None, -1, None]


def test_gaussian_output_geometry_with_its_energy_in_ev(ase):
    out = vorm.read_gaussian_output(FIXTURES / "g16_log" / "water_opt.log")
    last = vorm.to_ase(out)
    np.testing.assert_array_equal(last.positions, out.geometries[-1])
    assert last.get_potential_energy() == pytest.approx(-76.4095288871 * ase.units.Hartree)
    first = vorm.to_ase(out, index=0)
    np.testing.assert_array_equal(first.positions, out.geometries[0])
    assert first.info["energy"] == -76.4089533147  # the comment's, in Hartree
    failed = vorm.read_gaussian_output(FIXTURES / "g16_log" / "hydroxide_error.log")
    assert vorm.to_ase(failed).calc is None  # no energy was printed
    with pytest.raises(IndexError):
        vorm.to_ase(out, index=3)


def test_from_ase_builds_a_job(ase):
    molecule = ase.Atoms("OH2", positions=[[0, 0, 0.1173], [0, 0.7572, -0.4692], [0, -0.7572, -0.4692]])
    job = vorm.from_ase(molecule)
    assert job.route == ["#p", "opt", "b3lyp/6-31g(d)"]
    assert (job.title, job.charge, job.multiplicity) == ("H2O", 0, 1)
    assert job.symbols == ["O", "H", "H"]
    np.testing.assert_array_equal(job.positions, molecule.positions)
    assert job.freeze_codes == [None] * 3
    cation = vorm.from_ase(
        molecule, route=["#", "uhf/sto-3g"], title="water cation", charge=1, multiplicity=2
    )
    assert (cation.route, cation.title, cation.charge, cation.multiplicity) == (
        ["#", "uhf/sto-3g"], "water cation", 1, 2,
    )
    molecule.set_constraint(ase.constraints.FixAtoms(indices=[0, 2]))
    assert vorm.from_ase(molecule).freeze_codes == [-1, None, -1]
    with pytest.raises(ValueError) as raised:
        vorm.from_ase(molecule, route="opt")
    assert str(raised.value) == "the route must start with '#', got 'opt'"


def test_round_trip_through_ase(ase, tmp_path):
    job = vorm.GaussianInput.read(EXAMPLES / "sn2_reactant.gjf")
    again = vorm.from_ase(vorm.to_ase(job), route=job.route, title=job.title, charge=job.charge)
    assert (again.symbols, again.route, again.title, again.charge) == (
        job.symbols, job.route, job.title, job.charge,
    )
    np.testing.assert_array_equal(again.positions, job.positions)
    # ASE's own Gaussian reader reads the written job as the same molecule.
    gaussian = pytest.importorskip("ase.io.gaussian")
    path = tmp_path / "job.com"
    again.write(path)
    with open(path) as handle:
        read_back = gaussian.read_gaussian_in(handle)
    np.testing.assert_allclose(read_back.positions, job.positions)


def test_to_ase_refuses_other_objects(ase):
    with pytest.raises(TypeError) as raised:
        vorm.to_ase([1, 2])
    assert str(raised.value) == "to_ase takes an XyzFrame, a GaussianInput or a GaussianOutput, got list"


@pytest.mark.parametrize(
    "atoms, keywords, error, message",
    [
        (None, {}, TypeError, "atoms must be an ase.Atoms, not None"),
        ([1, 2], {}, TypeError, "atoms must be an ase.Atoms, not list"),
        ("H2", {}, TypeError, "atoms must be an ase.Atoms, not str"),
        ("water", {"charge": 2**40}, OverflowError,
         "charge must be between -2147483648 and 2147483647, got 1099511627776"),
        ("water", {"route": None}, TypeError, "route must be a str or a list of str, not None"),
        ("water", {"title": 1}, TypeError, "title must be a str or None, not int"),
    ],
)
def test_from_ase_refuses_other_objects_and_arguments(ase, atoms, keywords, error, message):
    if atoms == "water":
        atoms = ase.Atoms("OH2", positions=[[0, 0, 0], [0, 0.76, -0.47], [0, -0.76, -0.47]])
    with pytest.raises(error) as raised:
        vorm.from_ase(atoms, **keywords)
    assert str(raised.value) == message


def test_without_ase_the_conversions_name_the_package(monkeypatch):
    real_import = builtins.__import__

    def no_ase(name, *args, **kwargs):
        if name == "ase" or name.startswith("ase."):
            raise ImportError(f"No module named {name!r}")
        return real_import(name, *args, **kwargs)

    monkeypatch.setattr(builtins, "__import__", no_ase)
    message = (
        "vorm.to_ase and vorm.from_ase need ASE, the Atomic Simulation Environment "
        "(Python package 'ase'; Debian package python3-ase)"
    )
    for call in (lambda: vorm.to_ase(vorm.XyzFrame(["H"], [[0, 0, 0]])), lambda: vorm.from_ase(None)):
        with pytest.raises(ImportError) as raised:
            call()
        assert str(raised.value) == message


def test_jobs_written_by_ases_own_writer_read_and_write_back_whole(ase):
    """ASE's Gaussian writer puts blanks in property lists and option lists."""
    import ase.io

    atoms = ase.Atoms("H2O", positions=[[0, 0, 0], [0, 0, 0.96], [0.93, 0, -0.24]])
    atoms.set_masses([2.014, 1.008, 15.999])
    text = io.StringIO()
    ase.io.write(
        text, atoms, format="gaussian-in", method="b3lyp", basis="gen",
        basis_set="H 0\nSTO-3G\n****\nO 0\nSTO-3G\n****\n", opt="tight maxcyc=100",
        spinlist=[1, None, None], zefflist=[-1.0, None, None], ioplist=["2/9=2000", "3/33=1"],
    )
    job = vorm.GaussianInput.from_string(text.getvalue())
    assert job.symbols == ["H", "H", "O"]
    np.testing.assert_array_equal(job.positions, atoms.positions)
    assert job.sections == ["H 0\nSTO-3G\n****\nO 0\nSTO-3G\n****"]
    assert "\nH(spin=1, zeff=-1.0, iso=2.014)  " in job.to_string()
    assert vorm.to_ase(job).get_chemical_symbols() == ["H", "H", "O"]
    # The scan goes into the opt keyword whose options a blank split, not into a second one.
    job.add_gic_scan(["1-2=1.0"], steps=4)
    route = " ".join(job.route)
    assert "opt(tight maxcyc=100,addgic)" in route.lower(), route
    assert route.lower().count("opt") == 1, route
