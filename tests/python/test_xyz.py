"""vorm.read_xyz, vorm.write_xyz and vorm.XyzFrame."""

import pathlib

import numpy as np
import pytest
from conftest import FIXTURES, write

import vorm

HCN = FIXTURES / "tool" / "hcn_opt_trajectory.xyz"


def test_reads_every_frame_with_positions_and_comment_values():
    frames = vorm.read_xyz(HCN)
    assert len(frames) == 3
    last = frames[2]
    assert last.symbols == ["H", "C", "N"]
    assert len(last) == 3
    assert last.positions.dtype == np.float64
    assert last.positions.shape == (3, 3)
    np.testing.assert_array_equal(last.positions, [[0, 0, -1.066], [0, 0, 0], [0, 0, 1.153]])
    assert last.comment == (
        "Step 3 E=-93.4209876 MaxF=0.0003 RMSF=0.0001 MaxD=0.0009 RMSD=0.0004 charge=0 mult=1"
    )
    assert [f.energy for f in frames] == [-93.4123456, -93.4201111, -93.4209876]
    assert (last.charge, last.multiplicity) == (0, 1)


def test_reads_other_layouts_and_path_types(tmp_path):
    # Point charges: one frame, the charges dropped; str and bytes paths as well as Path.
    (frame,) = vorm.read_xyz(str(FIXTURES / "xyz" / "water_charges.chg"))
    assert frame.symbols == ["O", "H", "H"]
    assert frame.positions[1].tolist() == [0.0, 0.7572, -0.4692]
    # Bare atom lines without count and comment; the reader names their layout.
    bare = write(tmp_path / "bare.xyz", "O 0 0 0\nH 0 0.76 -0.47\nH 0 -0.76 -0.47\n")
    (frame,) = vorm.read_xyz(bytes(bare))
    assert (frame.symbols, frame.comment) == (["O", "H", "H"], "Simplified XYZ format")
    with pytest.raises(TypeError):
        vorm.read_xyz(42)


# Comment line -> (energy, charge, multiplicity), read as the XYZ reader reads them.
COMMENT_VALUES = [
    ("", (None, None, None)),
    ("water", (None, None, None)),
    ("0 1", (None, 0, 1)),
    ("-1 2 anion", (None, -1, 2)),
    ("charge=-1 mult=2", (None, -1, 2)),
    ("q=1", (None, 1, None)),
    ("spin=3", (None, None, 3)),
    ("E=-76.5", (-76.5, None, None)),
    ("E = -1.5e-3", (-0.0015, None, None)),
    ("1 1 E=-40.25 MaxF=0.1", (-40.25, 1, 1)),
]


@pytest.mark.parametrize("comment, values", COMMENT_VALUES)
def test_comment_gives_energy_charge_and_multiplicity(comment, values):
    frame = vorm.XyzFrame(["H"], [[0.0, 0.0, 0.0]], comment)
    assert (frame.energy, frame.charge, frame.multiplicity) == values
    # Setting the comment of another frame reads the same values from it.
    other = vorm.XyzFrame(["H"], [[0.0, 0.0, 0.0]], "E=1 5 3")
    other.comment = comment
    assert (other.energy, other.charge, other.multiplicity) == values


def test_round_trip_read_change_write_read(tmp_path):
    frames = vorm.read_xyz(HCN)
    frames[0].positions = frames[0].positions + [0.5, 0.0, 0.0]
    frames[1].comment = "moved E=-93.5 charge=1 mult=2"
    out = tmp_path / "out.xyz"
    vorm.write_xyz(out, frames)
    again = vorm.read_xyz(out)
    assert len(again) == 3
    for before, after in zip(frames, again):
        assert after.symbols == before.symbols
        assert after.comment == before.comment
        np.testing.assert_array_equal(after.positions, before.positions)
    assert (again[1].energy, again[1].charge, again[1].multiplicity) == (-93.5, 1, 2)


def test_writes_fixed_columns_and_the_comment_as_it_stands(tmp_path):
    frame = vorm.XyzFrame(["O", "Cl"], [[0, 0, 0.1173], [-12.5, 1e-7, 3]], "E=-1.0 keep this")
    out = tmp_path / "one.xyz"
    vorm.write_xyz(out, frame)  # one frame is taken as well as a list
    assert out.read_text() == (
        "2\n"
        "E=-1.0 keep this\n"
        "O      0.000000     0.000000     0.117300\n"
        "Cl   -12.500000     0.000000     3.000000\n"
    )
    vorm.write_xyz(out, [])
    assert out.read_text() == ""


def test_positions_are_a_read_only_copy_replaced_whole():
    frame = vorm.XyzFrame(["H", "H"], np.zeros((2, 3)))
    positions = frame.positions
    with pytest.raises(ValueError, match="read-only"):
        positions[0, 0] = 1.0
    frame.positions = [[0, 0, 0], [0, 0, 0.74]]
    assert frame.positions[1, 2] == 0.74
    assert positions[1, 2] == 0.0  # the earlier copy does not follow
    # Integers and float32 are taken as float64.
    frame.positions = np.array([[1, 2, 3], [4, 5, 6]], dtype=np.int32)
    assert frame.positions.dtype == np.float64


@pytest.mark.parametrize(
    "positions, error, message",
    [
        (np.zeros((3, 3)), ValueError, "positions must have shape (2, 3), got (3, 3)"),
        (np.zeros(6), ValueError, "positions must have shape (2, 3), got (6,)"),
        (np.zeros((2, 3, 1)), ValueError, "positions must have shape (2, 3), got (2, 3, 1)"),
        ([[0, 0, 0], [0, 0, float("nan")]], ValueError,
         "positions must be finite numbers, got nan for atom 1"),
        ([[0, 0, float("-inf")], [0, 0, 0]], ValueError,
         "positions must be finite numbers, got -inf for atom 0"),
        ([["a", "b", "c"], ["d", "e", "f"]], TypeError,
         "positions must be numbers in an array of shape (N, 3)"),
    ],
)
def test_refuses_positions_of_another_shape_or_not_numbers(positions, error, message):
    with pytest.raises(error) as raised:
        vorm.XyzFrame(["H", "H"], positions)
    assert str(raised.value) == message
    frame = vorm.XyzFrame(["H", "H"], np.zeros((2, 3)))
    with pytest.raises(error) as raised:
        frame.positions = positions
    assert str(raised.value) == message


@pytest.mark.parametrize("symbol", ["", "C H", "C\n", "C\0"])
def test_refuses_symbols_that_would_break_the_atom_line(symbol):
    with pytest.raises(ValueError) as raised:
        vorm.XyzFrame(["O", symbol], np.zeros((2, 3)))
    assert str(raised.value) == f"the symbol of atom 1 must be one word without blanks, got {symbol!r}"


@pytest.mark.parametrize("comment", ["two\nlines", "carriage\rreturn"])
def test_refuses_a_comment_over_two_lines(comment):
    with pytest.raises(ValueError) as raised:
        vorm.XyzFrame(["H"], [[0, 0, 0]], comment)
    assert str(raised.value) == "an XYZ comment cannot contain a line break"
    frame = vorm.XyzFrame(["H"], [[0, 0, 0]], "kept")
    with pytest.raises(ValueError):
        frame.comment = comment
    assert frame.comment == "kept"


def test_reader_messages(tmp_path):
    # A file that cannot be read is an OSError (test_paths.py).
    cases = [
        (write(tmp_path / "empty.xyz", ""), "Empty content"),
        (write(tmp_path / "prose.xyz", "not\na molecule\n"), "Failed to parse any valid frames"),
        (write(tmp_path / "between.xyz", "1\na\nH 0 0 0\nEND\n1\nb\nH 0 0 1\n"),
         "Line 4, after frame 1, is no atom count that starts a next frame: 'END'"),
    ]
    for path, message in cases:
        with pytest.raises(vorm.Error) as raised:
            vorm.read_xyz(path)
        assert str(raised.value) == message.format(path)


def test_cell_vectors_between_frames_are_skipped_with_a_warning():
    with pytest.warns(UserWarning) as caught:
        frames = vorm.read_xyz(FIXTURES / "xyz" / "silicon_cell_vectors.xyz")
    assert [len(frame) for frame in frames] == [2, 2, 2]
    assert [frame.energy for frame in frames] == [-10.84, -10.85, -10.83]
    assert [str(w.message) for w in caught] == [
        "line 5: 'VEC1       0.00000000       2.71500000       2.71500000' and 8 more cell "
        "vector lines after the atoms of frames are skipped"]


def test_writer_messages_and_argument_types(tmp_path):
    frame = vorm.XyzFrame(["H"], [[0, 0, 0]])
    target = tmp_path / "no such dir" / "out.xyz"
    with pytest.raises(FileNotFoundError) as raised:
        vorm.write_xyz(target, [frame])
    assert raised.value.filename == str(target)
    with pytest.raises(TypeError) as raised:
        vorm.write_xyz(tmp_path / "x.xyz", [frame, 3])
    assert str(raised.value) == "write_xyz takes XyzFrame objects, got int"
    assert not (tmp_path / "x.xyz").exists()


def test_repr_names_the_atoms_and_comment():
    assert repr(vorm.XyzFrame(["H", "H"], np.zeros((2, 3)), "H2")) == (
        "XyzFrame(2 atoms, comment='H2')"
    )


def test_frames_written_by_vorm_read_back_in_ase(tmp_path):
    ase_io = pytest.importorskip("ase.io")
    frames = vorm.read_xyz(HCN)
    out = tmp_path / "trajectory.xyz"
    vorm.write_xyz(out, frames)
    images = ase_io.read(pathlib.Path(out), index=":", format="xyz")
    assert len(images) == 3
    for image, frame in zip(images, frames):
        assert image.get_chemical_symbols() == frame.symbols
        np.testing.assert_allclose(image.positions, frame.positions, atol=5e-7)
