"""Arguments as Python takes them: a wrong type raises TypeError, an int beyond what the call
can hold OverflowError, an index outside its sequence IndexError, a value that cannot be
used ValueError, each naming the argument; numpy integers and bools stand for ints. Nothing
is changed by a call that fails."""

import numpy as np
import pytest
from conftest import EXAMPLES

import vorm

WATER = "#p hf/sto-3g opt\n\nwater\n\n0 1\nO 0 0 0.1173\nH 0 0.7572 -0.4692\nH 0 -0.7572 -0.4692\n\n"
INT_RANGE = "between -2147483648 and 2147483647"


def water():
    return vorm.GaussianInput.from_string(WATER)


def frame():
    return vorm.XyzFrame(["H"], [[0, 0, 0]], "kept")


def output():
    return vorm.read_gaussian_output(EXAMPLES / "sn2_scan.log")


def new_job(**keywords):
    return vorm.GaussianInput(["H"], [[0, 0, 0]], **keywords)


def edit(attribute, value):
    return lambda: setattr(water(), attribute, value)


BIG = 2**40
HUGE = 2**70

# The call, the exception it raises and its message, word for word.
REFUSED = [
    # GaussianInput(...)
    (lambda: new_job(route=None), TypeError, "route must be a str or a list of str, not None"),
    (lambda: new_job(route=b"#p hf"), TypeError, "route must be a str or a list of str, not bytes"),
    (lambda: new_job(route=["#p", 5]), TypeError, "route[1] must be a str, not int"),
    (lambda: new_job(title=5), TypeError, "title must be a str or None, not int"),
    (lambda: new_job(charge=BIG), OverflowError, f"charge must be {INT_RANGE}, got {BIG}"),
    (lambda: new_job(charge=-BIG), OverflowError, f"charge must be {INT_RANGE}, got {-BIG}"),
    (lambda: new_job(charge=1.0), TypeError, "charge must be an int, not float"),
    (lambda: new_job(charge=None), TypeError, "charge must be an int, not None"),
    (lambda: new_job(multiplicity=HUGE), OverflowError,
     f"multiplicity must be {INT_RANGE}, got {HUGE}"),
    (lambda: new_job(multiplicity="2"), TypeError, "multiplicity must be an int, not str"),
    (lambda: vorm.GaussianInput("OH", np.zeros((2, 3))), TypeError,
     "symbols must be a list of str, not str"),
    (lambda: vorm.GaussianInput(None, np.zeros((0, 3))), TypeError,
     "symbols must be a list of str, not None"),
    (lambda: vorm.GaussianInput(["O", 1], np.zeros((2, 3))), TypeError,
     "symbols[1] must be a str, not int"),
    (lambda: vorm.GaussianInput(["O"], None), TypeError,
     "positions must be numbers in an array of shape (N, 3)"),
    # GaussianInput's static methods
    (lambda: vorm.GaussianInput.from_string(None), TypeError, "text must be a str, not None"),
    (lambda: vorm.GaussianInput.read(None), TypeError,
     "path must be a str, bytes or os.PathLike, not None"),
    (lambda: vorm.GaussianInput.read_all(3), TypeError,
     "path must be a str, bytes or os.PathLike, not int"),
    (lambda: vorm.GaussianInput.read("a\0b.gjf"), ValueError, "path cannot contain a NUL byte"),
    (lambda: vorm.GaussianInput.write_all("x.gjf", None), TypeError,
     "jobs must be a list of GaussianInput, not None"),
    (lambda: vorm.GaussianInput.write_all("x.gjf", water()), TypeError,
     "jobs must be a list of GaussianInput, not GaussianInput"),
    (lambda: vorm.GaussianInput.write_all("x.gjf", [water(), 1]), TypeError,
     "write_all takes GaussianInput objects, got int"),
    (lambda: water().write(None), TypeError, "path must be a str, bytes or os.PathLike, not None"),
    # GaussianInput's properties
    (edit("charge", BIG), OverflowError, f"charge must be {INT_RANGE}, got {BIG}"),
    (edit("charge", "1"), TypeError, "charge must be an int, not str"),
    (edit("multiplicity", HUGE), OverflowError, f"multiplicity must be {INT_RANGE}, got {HUGE}"),
    (edit("multiplicity", 2.0), TypeError, "multiplicity must be an int, not float"),
    (edit("title", None), TypeError, "title must be a str, not None"),
    (edit("title", "caf\udce9"), ValueError,
     "title cannot be encoded as UTF-8: 'utf-8' codec can't encode character '\\udce9' in "
     "position 3: surrogates not allowed"),
    (edit("route", None), TypeError, "route must be a str or a list of str, not None"),
    (edit("route", 7), TypeError, "route must be a str or a list of str, not int"),
    (edit("link0", "%chk=a.chk"), TypeError, "link0 must be a list of str, not str"),
    (edit("link0", [None]), TypeError, "link0[0] must be a str, not None"),
    (edit("sections", "B 1 2 F"), TypeError, "sections must be a list of str, not str"),
    (edit("sections", None), TypeError, "sections must be a list of str, not None"),
    (edit("positions", None), TypeError, "positions must be numbers in an array of shape (N, 3)"),
    # GaussianInput's methods
    (lambda: water().freeze("ab"), TypeError, "indices must be an int or a list of int, not str"),
    (lambda: water().freeze(None), TypeError, "indices must be an int or a list of int, not None"),
    (lambda: water().freeze(1.0), TypeError, "indices must be an int or a list of int, not float"),
    (lambda: water().freeze([None]), TypeError, "indices[0] must be an int, not None"),
    (lambda: water().freeze([0, 1.5]), TypeError, "indices[1] must be an int, not float"),
    (lambda: water().freeze(2**63), IndexError,
     "atom index 9223372036854775808 out of range (the job has 3 atoms)"),
    (lambda: water().freeze([0, -(2**63) - 1]), IndexError,
     "atom index -9223372036854775809 out of range (the job has 3 atoms)"),
    (lambda: water().freeze([0], BIG), OverflowError, f"value must be {INT_RANGE}, got {BIG}"),
    (lambda: water().freeze([0], "-1"), TypeError, "value must be an int, not str"),
    (lambda: water().set_layer(10**100, "H"), IndexError,
     f"atom index {10**100} out of range (the job has 3 atoms)"),
    (lambda: water().set_layer([0], None), TypeError, "layer must be a str, not None"),
    (lambda: water().remove_atom(2**64), IndexError,
     "atom index 18446744073709551616 out of range (the job has 3 atoms)"),
    (lambda: water().remove_atom(1.0), TypeError, "index must be an int, not float"),
    (lambda: water().remove_atom(None), TypeError, "index must be an int, not None"),
    (lambda: water().add_route_keyword(None), TypeError, "word must be a str, not None"),
    (lambda: water().add_gic_scan(None), TypeError, "specs must be a str or a list of str, not None"),
    (lambda: water().add_gic_scan(["1-2"], steps=BIG), OverflowError,
     f"steps must be {INT_RANGE}, got {BIG}"),
    (lambda: water().add_gic_scan(["1-2"], primary=1.0), TypeError,
     "primary must be an int, not float"),
    (lambda: water().add_gic_scan(["1-2"], gic_form=1), TypeError,
     "gic_form must be a str or None, not int"),
    (lambda: water().add_gic_scan(["1-2"], replace_scan="yes"), TypeError,
     "replace_scan must be a bool, not str"),
    (lambda: water().add_gic_scan(["1-2"], replace_scan=None), TypeError,
     "replace_scan must be a bool, not None"),
    # gic_scan
    (lambda: vorm.gic_scan(water(), ["1-2"], steps=BIG), OverflowError,
     f"steps must be {INT_RANGE}, got {BIG}"),
    (lambda: vorm.gic_scan(water(), ["1-2"], primary=BIG), OverflowError,
     f"primary must be {INT_RANGE}, got {BIG}"),
    (lambda: vorm.gic_scan(water(), ["1-2"], steps=2.0), TypeError, "steps must be an int, not float"),
    (lambda: vorm.gic_scan(water(), ["1-2"], steps=None), TypeError, "steps must be an int, not None"),
    (lambda: vorm.gic_scan(EXAMPLES / "sn2_scan.log", ["1-2"], frame=BIG), OverflowError,
     f"frame must be {INT_RANGE}, got {BIG}"),
    (lambda: vorm.gic_scan(EXAMPLES / "sn2_scan.log", ["1-2"], frame="1"), TypeError,
     "frame must be an int, not str"),
    (lambda: vorm.gic_scan(water(), None), TypeError, "specs must be a str or a list of str, not None"),
    (lambda: vorm.gic_scan(water(), 12), TypeError, "specs must be a str or a list of str, not int"),
    (lambda: vorm.gic_scan(water(), [3]), TypeError,
     "a scan specification is a str such as '4-58=1.2', got 3"),
    (lambda: vorm.gic_scan(water(), ["1-2"], step_units=["bohr"]), TypeError,
     "step_units must be a str or None, not list"),
    (lambda: vorm.gic_scan(5, ["1-2"]), TypeError,
     "structure must be a path (str, bytes or os.PathLike), a GaussianInput or an XyzFrame, "
     "not int"),
    (lambda: vorm.gic_scan(None, ["1-2"]), TypeError,
     "structure must be a path (str, bytes or os.PathLike), a GaussianInput or an XyzFrame, "
     "not None"),
    (lambda: vorm.gic_scan("a\0b.xyz", ["1-2"]), ValueError, "structure cannot contain a NUL byte"),
    (lambda: vorm.gic_scan(water(), ["1-2=1.2"]).preview(None), TypeError,
     "path must be a str, bytes or os.PathLike, not None"),
    # preview_scan: refused before xtb runs
    (lambda: vorm.preview_scan(water(), "1-2=1.0", threads=BIG), OverflowError,
     f"threads must be {INT_RANGE}, got {BIG}"),
    (lambda: vorm.preview_scan(water(), "1-2=1.0", job=HUGE), OverflowError,
     f"job must be {INT_RANGE}, got {HUGE}"),
    (lambda: vorm.preview_scan(water(), "1-2=1.0", charge="1"), TypeError,
     "charge must be an int, not str"),
    (lambda: vorm.preview_scan(water(), "1-2=1.0", method=None), TypeError,
     "method must be a str, not None"),
    (lambda: vorm.preview_scan(water(), "1-2=1.0", solvent=1), TypeError,
     "solvent must be a str or None, not int"),
    (lambda: vorm.preview_scan(water(), "1-2=1.0", force_constant="2"), TypeError,
     "force_constant must be a float, not str"),
    (lambda: vorm.preview_scan(water(), "1-2=1.0", force_constant=10**400), OverflowError,
     f"force_constant must be a float, got {10**400}"),
    (lambda: vorm.preview_scan(water(), "1-2=1.0", timeout=[1]), TypeError,
     "timeout must be a float, not list"),
    (lambda: vorm.preview_scan(water(), "1-2=1.0", keep=5), TypeError,
     "keep must be a str, bytes or os.PathLike, not int"),
    (lambda: vorm.preview_scan(water(), "1-2=1.0", xtb="x\0tb"), ValueError,
     "xtb cannot contain a NUL byte"),
    (lambda: vorm.preview_scan(None, "1-2=1.0"), TypeError,
     "structure must be a path (str, bytes or os.PathLike), a GaussianInput or an XyzFrame, "
     "not None"),
    (lambda: vorm.preview_scan(water(), None), TypeError,
     "specs must be a str or a list of str, not None"),
    # GaussianOutput
    (lambda: output().frame(HUGE), IndexError,
     f"geometry index {HUGE} out of range (the output has 18 geometries)"),
    (lambda: output().frame(-HUGE), IndexError,
     f"geometry index {-HUGE} out of range (the output has 18 geometries)"),
    (lambda: output().frame("1"), TypeError, "index must be an int, not str"),
    (lambda: output().frame(None), TypeError, "index must be an int, not None"),
    (lambda: vorm.read_gaussian_output(None), TypeError,
     "path must be a str, bytes or os.PathLike, not None"),
    (lambda: vorm.read_gaussian_output(b"a\0b.log"), ValueError, "path cannot contain a NUL byte"),
    # XYZ
    (lambda: vorm.XyzFrame("OH", np.zeros((2, 3))), TypeError, "symbols must be a list of str, not str"),
    (lambda: vorm.XyzFrame(["H"], [[0, 0, 0]], None), TypeError, "comment must be a str, not None"),
    (lambda: setattr(frame(), "comment", 5), TypeError, "comment must be a str, not int"),
    (lambda: vorm.read_xyz(5), TypeError, "path must be a str, bytes or os.PathLike, not int"),
    (lambda: vorm.read_xyz("a\0b.xyz"), ValueError, "path cannot contain a NUL byte"),
    (lambda: vorm.write_xyz(None, [frame()]), TypeError,
     "path must be a str, bytes or os.PathLike, not None"),
    (lambda: vorm.write_xyz("x.xyz", None), TypeError,
     "frames must be an XyzFrame or a list of XyzFrame, not None"),
    (lambda: vorm.write_xyz("x.xyz", 3), TypeError,
     "frames must be an XyzFrame or a list of XyzFrame, not int"),
    # ASE
    (lambda: vorm.to_ase(output(), "1"), TypeError, "index must be an int, not str"),
]


@pytest.mark.parametrize("call, kind, message", REFUSED)
def test_wrong_arguments_raise_python_exceptions_naming_them(tmp_path, monkeypatch, call, kind,
                                                              message):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(kind) as raised:
        call()
    assert type(raised.value) is kind
    assert str(raised.value) == message
    assert list(tmp_path.iterdir()) == []  # nothing written


def test_failed_calls_leave_the_job_as_it_was():
    job = water()
    before = job.to_string()
    calls = [
        lambda: setattr(job, "charge", BIG),
        lambda: setattr(job, "link0", ["%chk=a.chk", None]),
        lambda: job.freeze([0, 1, "2"]),
        lambda: job.set_layer([0, 2**64], "H"),
        lambda: job.add_gic_scan(["1-2"], steps=BIG),
    ]
    for call in calls:
        with pytest.raises((TypeError, OverflowError, IndexError)):
            call()
        assert job.to_string() == before


def test_numpy_integers_and_bools_stand_for_ints(tmp_path):
    job = vorm.GaussianInput(["O", "H", "H"], np.zeros((3, 3)), charge=np.int32(-1),
                             multiplicity=np.int64(2))
    assert (job.charge, job.multiplicity) == (-1, 2)
    job.charge = np.int8(1)
    job.multiplicity = True
    assert (job.charge, job.multiplicity) == (1, 1)
    job.freeze(np.int64(0), np.int16(-1))
    job.freeze(np.array([1, 2]), np.array(-1))
    job.set_layer(np.uint8(2), "M")
    assert (job.freeze_codes, job.layers) == ([-1, -1, -1], ["L", "L", "M"])
    job.remove_atom(np.int64(-1))
    assert len(job) == 2
    block = vorm.gic_scan(EXAMPLES / "four_atoms.xyz", ["1-2=1.4", "3-4"], steps=np.int64(4),
                          primary=np.uint8(2), frame=np.int32(1))
    assert (block.steps, block.primary) == (4, 2)
    ts = vorm.GaussianInput.read(EXAMPLES / "ts.gjf")
    ts.add_gic_scan(["4-58=1.2"], steps=np.int32(3))
    assert ts.add_gic_scan(["4-58=1.3"], replace_scan=np.bool_(True)).steps == 10
    assert output().frame(np.int64(-1)).comment == output().frame(-1).comment
    assert len(vorm.to_ase(output(), np.int16(0))) == len(output().symbols)
