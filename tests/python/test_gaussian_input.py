"""vorm.GaussianInput: reading, properties, edits and writing of Gaussian input jobs."""

import copy
import os

import numpy as np
import pytest
from conftest import EXAMPLES, FIXTURES, write

import vorm

TWO_JOBS = EXAMPLES / "c" / "two_jobs.gjf"
TWO_JOBS_FROZEN = EXAMPLES / "c" / "two_jobs_frozen.gjf"
METHANOL_WATER = FIXTURES / "connectivity" / "methanol_water.gjf"

WATER = """\
#p hf/sto-3g opt

water

0 1
O 0.0 0.0 0.1173
H 0.0 0.7572 -0.4692
H 0.0 -0.7572 -0.4692

"""


def test_reads_first_job_and_all_jobs():
    first = vorm.GaussianInput.read(TWO_JOBS)
    jobs = vorm.GaussianInput.read_all(str(TWO_JOBS))
    assert len(jobs) == 2
    assert first.to_string() == jobs[0].to_string()
    assert first.route == ["#", "b3lyp/6-31g(d)", "opt", "freq"]
    assert jobs[1].route == ["#", "b3lyp/6-31g(d)", "opt", "guess=read"]
    assert first.title == "chloromethanol: optimisation and frequencies"
    assert (first.charge, first.multiplicity) == (0, 1)
    assert first.symbols == ["C", "Cl", "O", "H", "H", "H"]
    assert first.positions.dtype == np.float64
    assert first.positions.shape == (6, 3)
    assert first.positions[1].tolist() == [1.78, 0.0, 0.0]
    assert first.sections == []
    assert first.freeze_codes == [None] * 6
    assert len(first) == 6
    assert repr(first) == "GaussianInput(route='# b3lyp/6-31g(d) opt freq', 6 atoms)"


def test_link0_lines_in_the_order_the_job_writes_them():
    assert vorm.GaussianInput.read(TWO_JOBS).link0 == ["%chk=chloromethanol.chk", "%mem=2GB"]
    assert vorm.GaussianInput.from_string(WATER).link0 == []
    # Every kind of line, the six the parser knows and one it does not.
    job = vorm.GaussianInput.read(FIXTURES / "editor" / "oniom_job.gjf")
    assert sorted(job.link0) == [
        "%chk=qmmm.chk", "%kjob L502", "%mem=2GB", "%nprocshared=4", "%oldchk=guess.chk",
    ]
    assert job.link0 == [line for line in job.to_string().splitlines() if line.startswith("%")]
    # Gaussian deletes the files named before %NoSave: the order and spelling read stay.
    no_save = vorm.GaussianInput.from_string(
        "%NoSave\n%NProcShared=4\n%Mem=4GB\n%chk=x.chk\n# hf\n\nt\n\n0 1\nH 0 0 0\n\n")
    assert no_save.link0 == ["%NoSave", "%NProcShared=4", "%Mem=4GB", "%chk=x.chk"]


def test_link0_lines_replaced_keep_the_route(tmp_path):
    job = vorm.GaussianInput.read(TWO_JOBS)
    job.link0 = ["  %chk=scan.chk ", "%nproc=8", "%NoSave"]
    assert job.link0 == ["%chk=scan.chk", "%nproc=8", "%NoSave"]
    assert job.route == ["#", "b3lyp/6-31g(d)", "opt", "freq"]
    out = tmp_path / "scan.gjf"
    job.write(out)
    assert out.read_text().startswith("%chk=scan.chk\n%nproc=8\n%NoSave\n# b3lyp/6-31g(d) opt freq")
    assert vorm.GaussianInput.read(out).link0 == job.link0
    job.link0 = []
    assert job.link0 == []
    assert job.to_string().startswith("# b3lyp/6-31g(d) opt freq")


def test_from_string_reads_the_first_job():
    job = vorm.GaussianInput.from_string(TWO_JOBS.read_text())
    assert job.title == "chloromethanol: optimisation and frequencies"
    water = vorm.GaussianInput.from_string(WATER)
    assert (water.route, water.symbols) == (["#p", "hf/sto-3g", "opt"], ["O", "H", "H"])


def test_labels_layers_and_sections_of_an_oniom_job():
    job = vorm.GaussianInput.read(FIXTURES / "editor" / "oniom_job.gjf")
    assert job.symbols == ["C", "H", "O", "H"]
    assert job.freeze_codes == [0, -1, 0, None]
    assert job.layers == ["H", "H", "L", "L"]
    assert job.title == "QM/MM test job\n  second title line"
    assert job.sections == ["1 2 1.0 3 1.0\n2\n3 4 1.0\n4", "B 1 2 S 10 0.1"]


def test_writing_what_was_read_gives_the_same_file(tmp_path):
    # The reviewed file is in the writer's own layout, so reading and writing keep every byte.
    out = tmp_path / "again.gjf"
    vorm.GaussianInput.write_all(out, vorm.GaussianInput.read_all(TWO_JOBS_FROZEN))
    assert out.read_text() == TWO_JOBS_FROZEN.read_text()
    job = vorm.GaussianInput.read(TWO_JOBS_FROZEN)
    job.write(out)
    assert out.read_text() == job.to_string()
    assert vorm.GaussianInput.read(out).to_string() == job.to_string()


def test_round_trip_read_change_write_read(tmp_path):
    job = vorm.GaussianInput.read(TWO_JOBS)
    job.add_route_keyword("nosymm")
    job.route = job.route + ["scf=tight"]
    job.title = "changed\nover two lines"
    job.charge, job.multiplicity = 1, 2
    moved = job.positions + [0.0, 0.0, 1.5]
    job.positions = moved
    job.freeze([0, 1], -1)
    job.set_layer([2], "h")
    job.sections = ["B 1 2 F", "C 0\n6-31g(d)\n****"]
    out = tmp_path / "changed.gjf"
    job.write(out)

    again = vorm.GaussianInput.read(out)
    assert again.route == ["#", "b3lyp/6-31g(d)", "opt", "freq", "nosymm", "scf=tight"]
    assert again.title == "changed\nover two lines"
    assert (again.charge, again.multiplicity) == (1, 2)
    np.testing.assert_array_equal(again.positions, moved)
    assert again.freeze_codes == [-1, -1, None, None, None, None]
    assert again.layers == ["L", "L", "H", "L", "L", "L"]
    assert again.sections == ["B 1 2 F", "C 0\n6-31g(d)\n****"]
    assert again.to_string() == job.to_string()


def test_only_the_last_section_keeps_a_line_end():
    # Before another section a line end would make two blank lines, where the input ends.
    job = vorm.GaussianInput.from_string(WATER.replace("opt", "opt=modredundant"))
    job.sections = ["B 1 2 F\n", "A 1 2 3 F\n"]
    assert job.sections == ["B 1 2 F", "A 1 2 3 F\n"]
    assert job.to_string().endswith("\nB 1 2 F\n\nA 1 2 3 F\n\n")
    assert vorm.GaussianInput.from_string(job.to_string()).sections == ["B 1 2 F", "A 1 2 3 F"]


def test_new_job_in_the_writer_layout(tmp_path):
    job = vorm.GaussianInput(["O", "H"], [[0, 0, 0], [0, 0, -0.97]], charge=-1)
    assert job.to_string() == (
        "#p opt b3lyp/6-31g(d) \n"
        "\n"
        "HO\n"
        "\n"
        "-1 1\n"
        + "O".ljust(40) + "    0.000000    0.000000    0.000000       \n"
        + "H".ljust(40) + "    0.000000    0.000000    -0.970000      \n"
        "\n"
    )
    named = vorm.GaussianInput(
        ["C", "H", "H", "H", "H"], np.zeros((5, 3)), route=["#n", "hf/sto-3g"], title="methane",
        multiplicity=3,
    )
    assert (named.route, named.title, named.multiplicity) == (["#n", "hf/sto-3g"], "methane", 3)
    # The default title is the formula in Hill order: carbon, hydrogen, the rest alphabetically.
    for symbols, formula in [(["O", "H", "H"], "H2O"), (["Cl", "C", "H", "O", "H"], "CH2ClO"),
                             (["Na", "Cl"], "ClNa")]:
        assert vorm.GaussianInput(symbols, np.zeros((len(symbols), 3))).title == formula


def test_route_from_a_line_or_words():
    job = vorm.GaussianInput.from_string(WATER)
    job.route = "  #p  b3lyp/6-31g(d)   freq "
    assert job.route == ["#p", "b3lyp/6-31g(d)", "freq"]
    job.route = ("#", "mp2/cc-pvdz")
    assert job.route == ["#", "mp2/cc-pvdz"]


@pytest.mark.parametrize(
    "route, message",
    [
        ("opt freq", "the route must start with '#', got 'opt freq'"),
        ("", "the route must start with '#', got ''"),
        ([], "the route must start with '#', got []"),
        (["opt", "#p"], "the route must start with '#', got ['opt', '#p']"),
        (["#p", " "], "a route word cannot be empty"),
        ("#p opt\nfreq", "the route cannot contain a line break"),
        (["#p", "opt\nfreq"], "a route word cannot contain a line break"),
    ],
)
def test_refuses_routes_that_would_not_read_back(route, message):
    job = vorm.GaussianInput.from_string(WATER)
    with pytest.raises(ValueError) as raised:
        job.route = route
    assert str(raised.value) == message
    assert job.route == ["#p", "hf/sto-3g", "opt"]
    with pytest.raises(ValueError) as raised:
        vorm.GaussianInput(["H"], [[0, 0, 0]], route=route)
    assert str(raised.value) == message


@pytest.mark.parametrize(
    "edit, message",
    [
        (lambda job: setattr(job, "title", ""), "the title cannot be empty"),
        (lambda job: setattr(job, "title", "one\n\nthree"), "the title cannot contain a blank line"),
        (lambda job: setattr(job, "title", "one\n  \t"), "the title cannot contain a blank line"),
        (lambda job: setattr(job, "sections", ["ok", ""]), "a section cannot be empty"),
        (lambda job: setattr(job, "sections", ["a\n\nb"]), "a section cannot contain a blank line"),
        (lambda job: setattr(job, "sections", ["a\n\n"]), "a section cannot contain a blank line"),
        (lambda job: setattr(job, "sections", ["\n"]), "a section cannot be empty"),
        (lambda job: setattr(job, "multiplicity", 0), "the multiplicity must be at least 1, got 0"),
        (lambda job: setattr(job, "link0", ["%mem=1GB", "#p opt"]),
         "a link 0 line must start with '%', got '#p opt'"),
        (lambda job: setattr(job, "link0", ["chk=a.chk"]),
         "a link 0 line must start with '%', got 'chk=a.chk'"),
        (lambda job: setattr(job, "link0", [""]), "a link 0 line must start with '%', got ''"),
        (lambda job: setattr(job, "link0", ["%chk=a.chk\n%mem=1GB"]),
         "a link 0 line cannot contain a line break"),
        (lambda job: job.add_route_keyword(""), "a route keyword cannot be empty"),
        (lambda job: job.add_route_keyword("a\nb"), "a route keyword cannot contain a line break"),
        (lambda job: job.set_layer([0], "Q"), "an ONIOM layer is 'H', 'M' or 'L', got 'Q'"),
        (lambda job: job.set_layer([0], "HM"), "an ONIOM layer is 'H', 'M' or 'L', got 'HM'"),
        (lambda job: setattr(job, "positions", np.zeros((2, 3))),
         "positions must have shape (3, 3), got (2, 3)"),
        (lambda job: setattr(job, "positions", np.zeros((3, 2))),
         "positions must have shape (3, 3), got (3, 2)"),
    ],
)
def test_refuses_edits_that_would_break_the_job(edit, message):
    job = vorm.GaussianInput.from_string(WATER)
    before = job.to_string()
    with pytest.raises(ValueError) as raised:
        edit(job)
    assert str(raised.value) == message
    assert job.to_string() == before


@pytest.mark.parametrize(
    "symbols, positions, keywords, error, message",
    [
        (["O", "H"], np.zeros((3, 3)), {}, ValueError, "positions must have shape (2, 3), got (3, 3)"),
        (["O", "H H"], np.zeros((2, 3)), {}, ValueError,
         "the symbol of atom 1 must be one word without blanks, got 'H H'"),
        (["O"], np.zeros((1, 3)), {"title": "a\n\nb"}, ValueError,
         "the title cannot contain a blank line"),
        (["O"], np.zeros((1, 3)), {"multiplicity": -1}, ValueError,
         "the multiplicity must be at least 1, got -1"),
    ],
)
def test_refuses_new_jobs_that_would_break(symbols, positions, keywords, error, message):
    with pytest.raises(error) as raised:
        vorm.GaussianInput(symbols, positions, **keywords)
    assert str(raised.value) == message


def test_freeze_and_layers_take_one_index_several_or_from_the_end():
    job = vorm.GaussianInput.from_string(WATER)
    job.freeze(0)
    job.freeze(np.array([1, -1]), 0)
    assert job.freeze_codes == [-1, 0, 0]
    job.freeze((-3,), 0)
    assert job.freeze_codes == [0, 0, 0]
    job.set_layer(-1, "M")
    assert job.layers == ["L", "L", "M"]
    written = vorm.GaussianInput.from_string(job.to_string())
    assert (written.freeze_codes, written.layers) == (job.freeze_codes, job.layers)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda job: job.freeze([0, 3]), "atom index 3 out of range (the job has 3 atoms)"),
        (lambda job: job.freeze(-4), "atom index -4 out of range (the job has 3 atoms)"),
        (lambda job: job.set_layer([7], "H"), "atom index 7 out of range (the job has 3 atoms)"),
        (lambda job: job.remove_atom(3), "atom index 3 out of range (the job has 3 atoms)"),
    ],
)
def test_refuses_atom_indices_outside_the_job(call, message):
    job = vorm.GaussianInput.from_string(WATER)
    with pytest.raises(IndexError) as raised:
        call(job)
    assert str(raised.value) == message
    assert job.freeze_codes == [None] * 3 and job.layers == [None] * 3 and len(job) == 3


def test_remove_atom_renumbers_the_connectivity_section():
    job = vorm.GaussianInput.read(METHANOL_WATER)
    job.remove_atom(5)  # the hydroxyl hydrogen, bonded to the oxygen (atom 5)
    assert job.symbols == ["C", "H", "H", "H", "O", "O", "H", "H"]
    assert job.sections == ["1 2 1.0 3 1.0 4 1.0 5 1.0\n2\n3\n4\n5\n6 7 1.0 8 1.0\n7\n8"]
    job.remove_atom(-1)
    assert job.sections == ["1 2 1.0 3 1.0 4 1.0 5 1.0\n2\n3\n4\n5\n6 7 1.0\n7"]
    # What is written reads back with the same bonds.
    assert vorm.GaussianInput.from_string(job.to_string()).sections == job.sections


def test_remove_atom_keeps_a_connectivity_section_without_bonds_one_line_per_atom():
    job = vorm.GaussianInput.from_string(
        WATER.replace("opt", "opt geom=connectivity") + "1\n2\n3\n\n"
    )
    job.remove_atom(0)
    assert job.sections == ["1\n2"]


def test_remove_atom_leaves_other_sections_alone():
    job = vorm.GaussianInput.from_string(
        WATER.replace("opt", "opt=modredundant") + "B 1 2 F\n\n"
    )
    job.remove_atom(2)
    assert (job.symbols, job.sections) == (["O", "H"], ["B 1 2 F"])


def test_copies_are_independent():
    job = vorm.GaussianInput.from_string(WATER)
    for duplicate in (job.copy(), copy.copy(job), copy.deepcopy(job)):
        duplicate.remove_atom(0)
        duplicate.title = "other"
        assert (len(job), job.title) == (3, "water")


def test_library_messages(tmp_path):
    cases = [
        (lambda: vorm.GaussianInput.from_string(""),
         "GJF Parse Error: Empty file or invalid format"),
        (lambda: vorm.GaussianInput.from_string(WATER.replace("0 1", "zero one")),
         "GJF Parse Error: Invalid charge/spin line: zero one"),
        (lambda: vorm.GaussianInput.from_string("opt\n\nt\n\n0 1\nH 0 0 0\n\n"),
         "GJF Parse Error: Invalid control line: opt"),
    ]
    for call, message in cases:
        with pytest.raises(vorm.Error) as raised:
            call()
        assert str(raised.value) == message


BINARY = bytes(range(256)) * 12
NUL_IN_LINE_3 = b"\xfd\x10P\n\x8a\n\xff\x00\x01\n\n\x03"
# Without a NUL byte the line is quoted; bytes that are no UTF-8 show as \xNN.
LATIN1 = b"\xfd\xe9P\x8a\xff\n" * 3


@pytest.mark.parametrize(
    "read, content, message",
    [
        (vorm.GaussianInput.read, BINARY,
         "GJF Parse Error: Not a text file: {path} (a NUL byte in line 1)"),
        (vorm.GaussianInput.read_all, BINARY,
         "GJF Parse Error: Not a text file: {path} (a NUL byte in line 1)"),
        (vorm.GaussianInput.read, NUL_IN_LINE_3,
         "GJF Parse Error: Not a text file: {path} (a NUL byte in line 3)"),
        (vorm.GaussianInput.read_all, NUL_IN_LINE_3,
         "GJF Parse Error: Not a text file: {path} (a NUL byte in line 3)"),
        (vorm.GaussianInput.read, LATIN1,
         "GJF Parse Error: Invalid control line: \\xfd\\xe9P\\x8a\\xff"),
        (vorm.GaussianInput.read_all, LATIN1,
         "GJF Parse Error: Job 1: GJF Parse Error: Invalid control line: \\xfd\\xe9P\\x8a\\xff"),
    ],
)
def test_binary_files_are_named_with_the_line_at_fault(tmp_path, read, content, message):
    path = tmp_path / "binary.gjf"
    path.write_bytes(content)
    with pytest.raises(vorm.Error) as raised:
        read(path)
    assert str(raised.value) == message.format(path=path)


@pytest.mark.parametrize(
    "text, message",
    [
        ("\x00\x01", "GJF Parse Error: A NUL byte in line 1: no Gaussian input holds one"),
        ("#p hf\n\nt\n\n0 1\nH\x00 0 0\n\n",
         "GJF Parse Error: A NUL byte in line 6: no Gaussian input holds one"),
        (b"caf\xe9 opt\n\nt\n\n0 1\nH 0 0 0\n\n", "GJF Parse Error: Invalid control line: caf\\xe9 opt"),
    ],
)
def test_text_with_nul_bytes_or_bytes_that_are_no_utf8(text, message):
    with pytest.raises(vorm.Error) as raised:
        vorm.GaussianInput.from_string(text)
    assert str(raised.value) == message


def test_files_that_cannot_be_used_are_os_errors(tmp_path):
    """A file the library cannot open or create is an OSError that names it, of the kind its
    errno gives; never vorm.Error."""
    missing = tmp_path / "missing.gjf"
    nowhere = tmp_path / "no" / "x.gjf"
    cases = [
        (lambda: vorm.GaussianInput.read(missing), FileNotFoundError, missing),
        (lambda: vorm.GaussianInput.read_all(missing), FileNotFoundError, missing),
        (lambda: vorm.GaussianInput.from_string(WATER).write(nowhere), FileNotFoundError, nowhere),
        (lambda: vorm.GaussianInput.write_all(tmp_path / "no" / "y.gjf", []), FileNotFoundError,
         tmp_path / "no" / "y.gjf"),
        (lambda: vorm.GaussianInput.read(tmp_path), IsADirectoryError, tmp_path),
    ]
    for call, kind, path in cases:
        with pytest.raises(kind) as raised:
            call()
        assert raised.value.filename == str(path)
        assert not isinstance(raised.value, vorm.Error)
    locked = tmp_path / "locked"
    locked.mkdir()
    locked.chmod(0o500)
    try:
        if not os.access(locked, os.W_OK):  # root writes anywhere
            with pytest.raises(PermissionError):
                vorm.GaussianInput.from_string(WATER).write(locked / "x.gjf")
    finally:
        locked.chmod(0o700)


def test_write_all_takes_only_jobs(tmp_path):
    with pytest.raises(TypeError):
        vorm.GaussianInput.write_all(tmp_path / "x.gjf", [vorm.GaussianInput.from_string(WATER), 1])


def test_jobs_written_by_vorm_read_back_in_ase(tmp_path):
    gaussian = pytest.importorskip("ase.io.gaussian")
    job = vorm.GaussianInput.read(TWO_JOBS)
    out = write(tmp_path / "job.com", job.to_string())
    with open(out) as handle:
        atoms = gaussian.read_gaussian_in(handle)
    assert atoms.get_chemical_symbols() == job.symbols
    np.testing.assert_allclose(atoms.positions, job.positions)


# Cartesian lines and then Z-matrix lines with variables, the layout ASE's Gaussian reader
# accepts; neither the library nor kintrel reads a Z-matrix.
MIXED = """%chk=borane.chk
# T B3LYP/6-31G
# opt=(Tight, MaxCyc=100)

diborane, mixed Cartesian and Z-matrix lines

0 1
B 0 0.00 0.00 0.00
H 0 1.31 0.00 0.00
H 1 r1 2 a1
B 2 r1 1 a2 3 0
Variables:
r1 1.31
a1 97
a2 83

"""


def test_mixed_zmatrix_input_gets_one_message_from_python_and_kintrel(tmp_path, kintrel):
    path = tmp_path / "mixed.gjf"
    path.write_text(MIXED)
    for read in (vorm.GaussianInput.read, vorm.GaussianInput.read_all):
        with pytest.raises(vorm.Error) as raised:
            read(path)
        assert str(raised.value).endswith(
            "GJF Parse Error: Z-matrix input is not supported; give the molecule in Cartesian "
            "coordinates (Z-matrix line: H 1 r1 2 a1)")
    status, out, err = kintrel(path, "1-2")
    assert (status, out) == (1, "")
    # One message for the same fault, whichever reader meets it.
    assert err == ("kintrel: GJF Parse Error: Z-matrix input is not supported; give the molecule "
                   "in Cartesian coordinates (Z-matrix line: H 1 r1 2 a1)\n")
