"""vorm.gic_scan, vorm.ScanBlock and GaussianInput.add_gic_scan against kintrel run on the same
input: the block, the table, the warnings, the preview and the --gjf-out job, byte for byte,
and kintrel's messages word for word."""

import numpy as np
import pytest
from conftest import EXAMPLES, FIXTURES, write

import vorm

# structure (in examples/), specifications, gic_scan's keywords, kintrel's options for them
SCANS = [
    ("four_atoms.xyz", ["1-2=1.4", "3-4"], {}, []),
    ("ts.gjf", ["4-58=1.2", "59-20"], {"steps": 19}, ["--steps", "19"]),
    ("hydrogen_peroxide.gjf", ["1-2-3-4=-60", "2-3=1.48"], {}, []),
    ("sn2_reactant.gjf", ["2-1=1.8", "2-3=3.35"], {"steps": 8}, ["--steps", "8"]),
    ("cluster.xyz", ["2-4=1.5", "6-7", "9-1=2.1"], {"primary": 3, "step_units": "angstrom"},
     ["--primary", "3", "--step-units", "angstrom"]),
    ("hydrogen_peroxide.gjf", ["2-3=1.48", "1-2-3=105", "1-2-3-4=-60"], {"gic_form": "bohr"},
     ["--gic-form", "bohr"]),
    ("hydrogen_peroxide.gjf", ["1-2-3-4=-60", "1-2-3=105"], {"gic_form": "Angstrom"},
     ["--gic-form", "Angstrom"]),
    ("sn2_scan.log", ["2-1", "2-3=3.0"], {"frame": 4}, ["--frame", "4"]),
    ("sn2_scan.log", ["1-2-4=100"], {"steps": 5}, ["--steps", "5"]),
    # A warning: the follower barely moves.
    ("four_atoms.xyz", ["1-2=1.4", "3-4=3.47"], {}, []),
]


def scan_id(case):
    return f"{case[0]}:{','.join(case[1])}"


@pytest.mark.parametrize("name, specs, keywords, options", SCANS, ids=map(scan_id, SCANS))
def test_block_table_and_warnings_are_kintrels(kintrel, name, specs, keywords, options):
    status, table_and_block, err = kintrel(EXAMPLES / name, *specs, *options, "--show-table")
    assert status == 0, err
    block = vorm.gic_scan(EXAMPLES / name, specs, **keywords)
    assert block.table + block.text == table_and_block
    assert block.text == kintrel(EXAMPLES / name, *specs, *options)[1]
    assert ["kintrel: warning: " + w for w in block.warnings] == err.splitlines()
    assert (block.steps, block.primary) == (keywords.get("steps", 10), keywords.get("primary", 1))


def test_rows_hold_the_table_columns():
    rows = vorm.gic_scan(EXAMPLES / "hydrogen_peroxide.gjf", ["2-3=1.48", "1-2-3=105", "1-2-3-4=-60"]).rows
    assert [list(row) for row in rows] == [
        ["name", "variable", "current", "equilibrium", "target", "source", "step", "kind", "units", "axis"]
    ] * 3
    assert [(r["name"], r["variable"], r["source"]) for r in rows] == [
        ("O2-O3", "RO2O3", "explicit"),
        ("H1-O2-O3", "AH1O2O3", "explicit"),
        ("H1-O2-O3-H4", "DH1O2O3H4", "explicit"),
    ]
    bond, angle, dihedral = rows
    assert bond["current"] == pytest.approx(1.456, abs=1e-9)
    assert bond["equilibrium"] == pytest.approx(1.32)  # twice the oxygen radius, 0.66
    assert bond["target"] == 1.48
    # Angles and dihedrals have no covalent length; the table prints "-".
    assert angle["equilibrium"] is None and dihedral["equilibrium"] is None
    assert (angle["current"], angle["target"]) == (pytest.approx(99.8, abs=0.05), 105)
    assert dihedral["current"] == pytest.approx(112.5, abs=0.05)
    assert dihedral["target"] == -60
    # Each coordinate's change per step, in Angstrom or degrees, and the units of the block's
    # numbers for it: in the default form a dihedral enters its combination in radians.
    assert [r["step"] for r in rows] == pytest.approx([0.0024, 0.52, -17.25], abs=1e-4)
    assert [r["kind"] for r in rows] == ["bond", "angle", "dihedral"]
    assert [r["units"] for r in rows] == ["Angstrom", "degrees", "radians"]


@pytest.mark.parametrize(
    "keywords, form, units",
    [
        ({}, "converted", ["degrees (step), radians (frozen)", "Angstrom"]),
        ({"gic_form": "converted"}, "converted", ["degrees (step), radians (frozen)", "Angstrom"]),
        ({"gic_form": "bohr"}, "bohr", ["radians", "bohr"]),
        ({"step_units": "bohr"}, "bohr", ["radians", "bohr"]),
        ({"gic_form": "ANGSTROM"}, "angstrom", ["degrees", "Angstrom"]),
        ({"step_units": "angstrom"}, "angstrom", ["degrees", "Angstrom"]),
    ],
)
def test_gic_form_names_the_units_of_the_block(keywords, form, units):
    block = vorm.gic_scan(EXAMPLES / "hydrogen_peroxide.gjf", ["1-2-3-4=-60", "2-3=1.48"], **keywords)
    assert block.gic_form == form
    assert [r["units"] for r in block.rows] == units
    factor = "R(2,3)*0.529177210903" in block.text
    assert factor == (form == "converted")


def test_gic_form_and_step_units_are_one_choice():
    with pytest.raises(ValueError) as raised:
        vorm.gic_scan(EXAMPLES / "four_atoms.xyz", "1-2=1.4", gic_form="bohr", step_units="bohr")
    assert str(raised.value) == "give gic_form or step_units, not both"


def test_add_gic_scan_scans_once_unless_replacing(tmp_path, kintrel):
    job = vorm.GaussianInput.read(EXAMPLES / "hydrogen_peroxide.gjf")
    job.add_gic_scan(["2-3=1.5", "1-2=1.0"])
    before = job.to_string()
    with pytest.raises(vorm.Error) as raised:
        job.add_gic_scan(["1-2-3-4=60", "2-3=1.5"])
    assert str(raised.value).startswith("the job already scans RO2O3 (line: ")
    assert str(raised.value).endswith("; use replace_scan to replace it")
    assert job.to_string() == before
    block = job.add_gic_scan(["1-2-3-4=60", "2-3=1.5"], replace_scan=True)
    assert job.sections == [block.text]
    # The same job kintrel --replace-scan writes from the first run's file.
    first = write(tmp_path / "f1.gjf", before)
    expected = tmp_path / "f2.gjf"
    status, _, err = kintrel(first, "1-2-3-4=60", "2-3=1.5", "--gjf-out", expected, "--replace-scan")
    assert status == 0, err
    assert job.to_string() == expected.read_text()


@pytest.mark.parametrize("name, specs, keywords, options", SCANS[:6], ids=map(scan_id, SCANS[:6]))
def test_preview_is_kintrels_debug_trajectory(tmp_path, kintrel, name, specs, keywords, options):
    theirs = tmp_path / "kintrel.xyz"
    status, _, err = kintrel(EXAMPLES / name, *specs, *options, "--debug-xyz", theirs)
    assert status == 0, err
    ours = tmp_path / "vorm.xyz"
    vorm.gic_scan(EXAMPLES / name, specs, **keywords).preview(ours)
    assert ours.read_bytes() == theirs.read_bytes()
    frames = vorm.read_xyz(ours)
    assert len(frames) == keywords.get("steps", 10) + 1


@pytest.mark.parametrize(
    "name, specs, keywords, options",
    [
        ("ts.gjf", ["4-58=1.2", "59-20"], {"steps": 19}, ["--steps", "19"]),
        ("sn2_reactant.gjf", ["2-1=1.8", "2-3=3.35"], {"steps": 8}, ["--steps", "8"]),
        ("hydrogen_peroxide.gjf", ["1-2-3-4=-60", "2-3=1.48"], {"primary": 2},
         ["--primary", "2"]),
        ("hydrogen_peroxide.gjf", ["1-2-3-4=-60"], {"grid": ["2-3=1.48", "1-2=1.0"], "grid_steps": 3},
         ["--grid", "2-3=1.48", "--grid", "1-2=1.0", "--grid-steps", "3"]),
    ],
)
def test_add_gic_scan_writes_what_gjf_out_writes(tmp_path, kintrel, name, specs, keywords, options):
    expected = tmp_path / "kintrel.gjf"
    status, stdout, err = kintrel(EXAMPLES / name, *specs, *options, "--gjf-out", expected)
    assert status == 0, err
    job = vorm.GaussianInput.read(EXAMPLES / name)
    block = job.add_gic_scan(specs, **keywords)
    assert block.text == stdout
    assert "addgic" in " ".join(job.route)
    ours = tmp_path / "vorm.gjf"
    job.write(ours)
    assert ours.read_text() == expected.read_text()
    # The last section ends with the line end that closes the input.
    assert vorm.GaussianInput.read(ours).sections == [s.rstrip("\n") for s in job.sections]


def test_structures_given_as_objects_scan_as_their_files():
    path = EXAMPLES / "ts.gjf"
    expected = vorm.gic_scan(path, ["4-58=1.2", "59-20"], steps=19).text
    assert vorm.gic_scan(str(path), ("4-58=1.2", "59-20"), steps=19).text == expected
    job = vorm.GaussianInput.read(path)
    assert vorm.gic_scan(job, ["4-58=1.2", "59-20"], steps=19).text == expected
    # The job itself is left as it was.
    assert job.to_string() == vorm.GaussianInput.read(path).to_string()

    xyz = EXAMPLES / "cluster.xyz"
    frame = vorm.read_xyz(xyz)[0]
    assert vorm.gic_scan(frame, ["2-4=1.5", "6-7"]).text == vorm.gic_scan(xyz, ["2-4=1.5", "6-7"]).text
    # A frame made in Python, its elements given as Gaussian reads labels.
    made = vorm.XyzFrame(["c", "8"], np.array([[0.0, 0, 0], [2.5, 0, 0]]))
    assert vorm.gic_scan(made, "1-2=1.4").text == vorm.gic_scan(
        EXAMPLES / "four_atoms.xyz", ["1-2=1.4"]
    ).text


def test_route_problems_are_warned_for_jobs_not_for_outputs(tmp_path):
    freq = write(
        tmp_path / "freq.gjf",
        (EXAMPLES / "hydrogen_peroxide.gjf").read_text().replace("opt", "freq"),
    )
    block = vorm.gic_scan(freq, ["2-3=1.5"])
    assert len(block.warnings) == 1
    assert block.warnings == vorm.GaussianInput.read(freq).add_gic_scan(["2-3=1.5"]).warnings
    assert vorm.gic_scan(EXAMPLES / "sn2_scan.log", ["2-1"]).warnings == []


def test_warnings_of_a_cut_output_and_of_atoms_on_top_of_each_other_are_kintrels(
    tmp_path, kintrel
):
    gz = (FIXTURES / "g16_log" / "water_opt.log.gz").read_bytes()
    cut = tmp_path / "cut.log.gz"
    cut.write_bytes(gz[: len(gz) * 6 // 10])
    clash = write(tmp_path / "clash.xyz", "3\n\nC 0 0 0\nO 0 0 0\nH 1.5 0 0\n")
    for path, spec, warning in [
        (cut, "1-2=1.0",
         f"{cut} is a gzip file cut short: only its first 4223 bytes of text could be read"),
        (clash, "1-2=1.2",
         "bond 1-2 has the current length 0.0 Angstrom: atoms 1 and 2 lie on top of each "
         "other, and the bond has no direction to be scanned along"),
    ]:
        assert vorm.gic_scan(path, [spec]).warnings == [warning]
        status, _, err = kintrel(path, spec)
        assert (status, err) == (0, f"kintrel: warning: {warning}\n")


# specifications, gic_scan's keywords, kintrel's options, the message both give; where an
# argument is at fault, Python names its keyword and kintrel its flag.
REFUSED = [
    ([], {}, [], "No scan bonds provided"),
    (["1-2"], {"steps": 0}, ["--steps", "0"], ("steps must be > 0", "--steps must be > 0")),
    (["1-2"], {"primary": 2}, ["--primary", "2"],
     ("primary out of range", "--primary out of range")),
    (["1-2"], {"primary": 0}, ["--primary", "0"],
     ("primary out of range", "--primary out of range")),
    (["1-9"], {}, [], "Atom index out of range: 1-9 (the structure has 4 atoms)"),
    (["1-x"], {}, [], "Invalid atom indices in spec: 1-x"),
    (["1-1"], {}, [], "Invalid scan spec: 1-1 (atoms must be positive and different)"),
    (["1-2=0"], {}, [], "Invalid target length in spec '1-2=0'; expected format: 4-58=1.2"),
    (["1-2-3=180"], {}, [],
     "Invalid target angle in spec '1-2-3=180'; expected format: 1-2-3=109.5 (degrees, between "
     "0 and 180)"),
    (["1-2"], {"step_units": "parsec"}, ["--step-units", "parsec"],
     ("Invalid value for step_units: 'parsec' (expected angstrom or bohr)",
      "Invalid value for --step-units: 'parsec' (expected angstrom or bohr)")),
    (["1-2"], {"gic_form": "parsec"}, ["--gic-form", "parsec"],
     ("Invalid value for gic_form: 'parsec' (expected converted, bohr or angstrom)",
      "Invalid value for --gic-form: 'parsec' (expected converted, bohr or angstrom)")),
    (["1-2=1e308"], {}, [], "Invalid target length in spec '1-2=1e308'; expected format: 4-58=1.2"),
    (["1-2"], {"frame": 3}, ["--frame", "3"],
     ("frame 3 out of range: {path} has 1 frame", "--frame 3 out of range: {path} has 1 frame")),
    (["1-2-3"], {}, [], "Angle and dihedral specifications need a target: 1-2-3"),
    (["1-2=1.0", "2-1"], {}, [], "Coordinate 1-2 is given twice"),
    (["1-2-3-4=60", "4-3-2-1=-60"], {}, [], "Coordinate 1-2-3-4 is given twice"),
    (["1-2=1.4"], {"grid": "2-1=1.2"}, ["--grid", "2-1=1.2"],
     ("grid scans 2-1, the coordinate the first axis scans (1-2); the two axes must scan different "
      "coordinates",
      "--grid scans 2-1, the coordinate the first axis scans (1-2); the two axes must scan "
      "different coordinates")),
    (["1-2=1.4", "3-4"], {"grid": ["1-3=2.0", "4-3=1.5"]}, ["--grid", "1-3=2.0", "--grid", "4-3=1.5"],
     ("grid coordinate 4-3 is the first axis's coordinate 3-4; a coordinate belongs to one axis",
      "--grid coordinate 4-3 is the first axis's coordinate 3-4; a coordinate belongs to one axis")),
    (["1-2=1.4"], {"grid": "3-4=1.5", "grid_steps": 0}, ["--grid", "3-4=1.5", "--grid-steps", "0"],
     ("grid_steps must be > 0", "--grid-steps must be > 0")),
    (["1-2=1.4"], {"grid_steps": 3}, ["--grid-steps", "3"],
     ("grid_steps is given without grid", "--grid-steps is given without --grid")),
    (["1-2=1.4"], {"grid": [], "grid_steps": 3}, ["--grid-steps", "3"],
     ("grid_steps is given without grid", "--grid-steps is given without --grid")),
    (["1-2=1.4"], {"grid": ["3-4=1.5", "4-3=1.2"]}, ["--grid", "3-4=1.5", "--grid", "4-3=1.2"],
     "Coordinate 3-4 is given twice"),
    (["1-2=1.4"], {"grid": "3-4=3.4985711"}, ["--grid", "3-4=3.4985711"],
     "Grid primary bond (atoms 3-4) already at target length 3.498571"),
]


@pytest.mark.parametrize("specs, keywords, options, message", REFUSED)
def test_refusals_are_kintrels_messages(kintrel, specs, keywords, options, message):
    path = EXAMPLES / "four_atoms.xyz"
    ours, theirs = message if isinstance(message, tuple) else (message, message)
    with pytest.raises(vorm.Error) as raised:
        vorm.gic_scan(path, specs, **keywords)
    assert str(raised.value) == ours.format(path=path)
    status, _, err = kintrel(path, *specs, *options)
    assert (status, err) == (1, f"kintrel: {theirs.format(path=path)}\n")


def test_files_that_cannot_be_scanned(tmp_path, kintrel):
    missing = tmp_path / "missing.xyz"
    with pytest.raises(FileNotFoundError) as raised:
        vorm.gic_scan(missing, ["1-2"])
    assert raised.value.filename == str(missing)
    assert kintrel(missing, "1-2")[2] == f"kintrel: No such file: {missing}\n"
    output = EXAMPLES / "sn2_scan.log"
    cases = [
        (output, ["1-2"], {"frame": 99}, ["--frame", "99"],
         f"frame 99 out of range: {output} has 18 geometries"),
        # Cl, C and Br lie on one line in this geometry.
        (output, ["1-2-3=150"], {}, [],
         "Angle 1-2-3 is 180.0 degrees now, within 1 degree of 180 where its three atoms are in "
         "line and the angle cannot be followed; start from a bent structure or scan other atoms"),
    ]
    for path, specs, keywords, options, message in cases:
        with pytest.raises(vorm.Error) as raised:
            vorm.gic_scan(path, specs, **keywords)
        assert str(raised.value) == message
        flagged = ("--" + message) if options else message
        assert kintrel(path, *specs, *options)[2] == f"kintrel: {flagged}\n"


def test_add_gic_scan_refused_leaves_the_job_as_it_was():
    job = vorm.GaussianInput.read(EXAMPLES / "ts.gjf")
    before = job.to_string()
    for specs, message in [
        (["4-99"], "Atom index out of range: 4-99 (the structure has 67 atoms)"),
        ([], "No scan bonds provided"),
        (["4-58", "59-20", "58-4=1.2"], "Coordinate 4-58 is given twice"),
    ]:
        with pytest.raises(vorm.Error) as raised:
            job.add_gic_scan(specs)
        assert str(raised.value) == message
        assert job.to_string() == before


def test_preview_reports_a_file_it_cannot_create(tmp_path):
    block = vorm.gic_scan(EXAMPLES / "four_atoms.xyz", ["1-2=1.4"])
    target = tmp_path / "no" / "preview.xyz"
    with pytest.raises(FileNotFoundError) as raised:
        block.preview(target)
    assert raised.value.filename == str(target)


def test_specifications_must_be_text():
    with pytest.raises(TypeError) as raised:
        vorm.gic_scan(EXAMPLES / "four_atoms.xyz", ["1-2", 3])
    assert str(raised.value) == "a scan specification is a str such as '4-58=1.2', got 3"
    for grid, message in [
        (5, "grid must be a str or a list of str, not int"),
        (["3-4", 5], "a scan specification is a str such as '4-58=1.2', got 5"),
    ]:
        with pytest.raises(TypeError) as raised:
            vorm.gic_scan(EXAMPLES / "four_atoms.xyz", ["1-2"], grid=grid)
        assert str(raised.value) == message
    with pytest.raises(TypeError) as raised:
        vorm.gic_scan(EXAMPLES / "four_atoms.xyz", ["1-2"], grid="3-4", grid_steps=2.5)
    assert str(raised.value) == "grid_steps must be an int, not float"


# structure (in examples/), specifications, gic_scan's keywords, kintrel's options for them
GRIDS = [
    ("four_atoms.xyz", ["1-2=1.4"], {"grid": "3-4=1.5", "grid_steps": 4},
     ["--grid", "3-4=1.5", "--grid-steps", "4"]),
    ("hydrogen_peroxide.gjf", ["1-2-3-4=-60", "2-3=1.48"],
     {"grid": ["1-2-3=105", "3-4=1.0"], "gic_form": "bohr", "steps": 6},
     ["--grid", "1-2-3=105", "--grid", "3-4=1.0", "--gic-form", "bohr", "--steps", "6"]),
    # Above 400 optimisations, with a warning about a bond besides.
    ("four_atoms.xyz", ["1-2=0.5"], {"grid": ["3-4=1.5"], "steps": 20, "grid_steps": 19},
     ["--grid", "3-4=1.5", "--steps", "20", "--grid-steps", "19"]),
]


@pytest.mark.parametrize("name, specs, keywords, options", GRIDS, ids=map(scan_id, GRIDS))
def test_grids_are_kintrels(tmp_path, kintrel, name, specs, keywords, options):
    theirs = tmp_path / "kintrel.xyz"
    status, table_and_block, err = kintrel(
        EXAMPLES / name, *specs, *options, "--show-table", "--debug-xyz", theirs
    )
    assert status == 0, err
    block = vorm.gic_scan(EXAMPLES / name, specs, **keywords)
    assert block.table + block.text == table_and_block
    steps = keywords.get("steps", 10)
    grid_steps = keywords.get("grid_steps", steps)
    assert (block.steps, block.grid_steps) == (steps, grid_steps)
    assert block.optimisations == (steps + 1) * (grid_steps + 1)
    count = f"kintrel: the grid asks for {block.optimisations} optimisations ({steps + 1} x {grid_steps + 1} points)"
    lines = ["kintrel: warning: " + w for w in block.warnings]
    if block.optimisations <= 400:
        lines.insert(0, count)
    else:
        assert lines[0].startswith(count.replace(": the", ": warning: the") + ", more than 400")
    assert lines == err.splitlines()
    grid = keywords["grid"]
    axes = [1] * len(specs) + [2] * (1 if isinstance(grid, str) else len(grid))
    assert [row["axis"] for row in block.rows] == axes
    ours = tmp_path / "vorm.xyz"
    block.preview(ours)
    assert ours.read_bytes() == theirs.read_bytes()
    assert len(vorm.read_xyz(ours)) == block.optimisations


def test_a_scan_of_one_axis_has_no_grid():
    block = vorm.gic_scan(EXAMPLES / "four_atoms.xyz", ["1-2=1.4", "3-4"])
    assert (block.grid_steps, block.optimisations) == (None, 11)
    assert [row["axis"] for row in block.rows] == [1, 1]
    assert repr(block) == "ScanBlock(2 coordinates, 10 steps)"
    grid = vorm.gic_scan(EXAMPLES / "four_atoms.xyz", "1-2=1.4", grid="3-4", grid_steps=4)
    assert repr(grid) == "ScanBlock(2 coordinates, 10 steps by 4)"


def test_add_gic_scan_replaces_a_grid_whole(tmp_path, kintrel):
    job = vorm.GaussianInput.read(EXAMPLES / "hydrogen_peroxide.gjf")
    job.add_gic_scan("1-2-3-4=60", grid=["2-3=1.5", "1-2=1.0"], grid_steps=4)
    before = job.to_string()
    with pytest.raises(vorm.Error) as raised:
        job.add_gic_scan(["2-3=1.55"])
    assert str(raised.value) == (
        "the job already scans DH1O2O3H4 (line: DH1O2O3H4(NSteps=10,StepSize=-5.25)=D(1,2,3,4)); "
        "with the block's it would scan 3 coordinates, a scan of 3 dimensions; use replace_scan "
        "to replace it"
    )
    assert job.to_string() == before
    block = job.add_gic_scan(["2-3=1.55"], replace_scan=True)
    assert job.sections == [block.text]
    first = write(tmp_path / "grid.gjf", before)
    expected = tmp_path / "line.gjf"
    status, _, err = kintrel(first, "2-3=1.55", "--gjf-out", expected, "--replace-scan")
    assert status == 0, err
    assert job.to_string() == expected.read_text()


def test_add_gic_scan_checks_the_job_as_kintrel_does(tmp_path):
    frozen = vorm.GaussianInput.from_string(
        "# opt=modredundant hf/3-21g\n\nfrozen\n\n0 1\nC 0 0 0\nO 2.5 0 0\nH 0 1.5 0\n\n"
        "B 1 2 F\n\n"
    )
    before = frozen.to_string()
    with pytest.raises(vorm.Error) as raised:
        frozen.add_gic_scan("1-2=1.4")
    assert str(raised.value) == "the job freezes bond 1-2, which the scan moves (line: B 1 2 F)"
    assert frozen.to_string() == before
    half = vorm.GaussianInput.from_string(before.replace("B 1 2 F", "X 1 F"))
    assert half.add_gic_scan("1-2=1.4").warnings == [
        "bond 1-2 has atoms held fixed (atom 1: line: X 1 F); only atom 2 can move"
    ]


def test_a_million_specifications_are_checked_in_one_pass():
    """A coordinate given twice is found through a set of the coordinates, not pair by pair (a
    pairwise check took 30 s for ten thousand), so a million distinct bonds and the first of
    them again are refused at once, before the structure is read."""
    specs = [f"{i}-{j}" for i in range(1, 1001) for j in range(1001, 2001)] + ["1001-1"]
    assert len(specs) == 10**6 + 1
    with pytest.raises(vorm.Error) as raised:
        vorm.gic_scan(EXAMPLES / "four_atoms.xyz", specs)
    assert str(raised.value) == "Coordinate 1-1001 is given twice"
