"""vorm.preview_scan and vorm.PreviewScan: the scan kintrel plans, run with the real xtb (skipped
where it is not installed), against kintrel-preview run on the same input; the messages of
what cannot run; a stand-in for xtb to show that xtb runs without the GIL and that Ctrl-C ends
it."""

import csv
import io
import os
import shutil
import signal
import stat
import subprocess
import threading
import time

import numpy as np
import pytest
from conftest import EXAMPLES, FIXTURES, write

import vorm

needs_xtb = pytest.mark.skipif(shutil.which("xtb") is None, reason="xtb is not installed")


@needs_xtb
def test_the_worked_example_is_kintrel_previews(kintrel_preview, tmp_path):
    preview = vorm.preview_scan(EXAMPLES / "sn2_reactant.gjf", ["2-1=1.8", "2-3=3.35"], steps=8)
    done = subprocess.run(
        [kintrel_preview, EXAMPLES / "sn2_reactant.gjf", "2-1=1.8", "2-3=3.35", "--steps", "8",
         "--csv", tmp_path / "sn2.csv"],
        capture_output=True, text=True, check=True,
    )
    rows = list(csv.DictReader(io.StringIO((tmp_path / "sn2.csv").read_text())))
    assert len(preview) == len(rows) == 9
    # The same run: the same energies to the last digit, the same reached coordinates.
    assert [float(r["energy_hartree"]) for r in rows] == list(preview.energies)
    assert np.allclose([[float(r["RC2Cl1"]), float(r["RC2Br3"])] for r in rows], preview.values,
                       atol=1e-6)
    assert preview.names == ["RC2Cl1", "RC2Br3"]
    assert preview.kinds == ["bond", "bond"]
    assert preview.converged == [True] * 9
    assert preview.highest == 4
    assert f"highest interior point: {preview.highest + 1} " in done.stderr
    assert preview.relative[0] == 0.0
    assert preview.relative[4] == pytest.approx((preview.energies[4] - preview.energies[0])
                                                * 627.509474)
    assert np.abs(preview.values - preview.targets).max() < 0.01
    assert preview.targets[0] == pytest.approx([3.2, 1.95])
    assert preview.targets[-1] == pytest.approx([1.8, 3.35])
    assert preview.positions.shape == (9, 6, 3)
    assert preview.symbols == ["Cl", "C", "Br", "H", "H", "H"]
    assert (preview.charge, preview.multiplicity) == (-1, 1)
    assert preview.warnings == []
    assert "$scan\n   mode=concerted\n" in preview.input
    assert preview.seconds > 0
    for array in (preview.positions, preview.values, preview.energies):
        with pytest.raises(ValueError):
            array[0] = 0
    assert repr(preview) == "PreviewScan(9 points, 2 coordinates, gfn2)"


@needs_xtb
def test_a_dihedral_crosses_180_the_short_way(tmp_path):
    preview = vorm.preview_scan(EXAMPLES / "hydrogen_peroxide.gjf", "1-2-3-4=-112.5", steps=9,
                                keep=tmp_path / "kept")
    turns = np.diff(np.unwrap(np.radians(preview.values[:, 0])))
    assert np.degrees(turns) == pytest.approx([15.0] * 9, abs=1.0)
    assert preview.values[0, 0] == pytest.approx(112.5, abs=1.0)
    assert preview.values[-1, 0] == pytest.approx(-112.5, abs=1.0)
    assert "1: 112.500000, 247.500000, 10" in (tmp_path / "kept" / "scan.inp").read_text()


@needs_xtb
def test_an_xyz_frame_brings_its_charge():
    frame = vorm.XyzFrame(["O", "H"], [[0, 0, 0], [0, 0, 0.97]], "-1 1 hydroxide")
    preview = vorm.preview_scan(frame, "1-2=1.1", steps=2)
    assert (preview.charge, preview.multiplicity) == (-1, 1)
    assert len(preview) == 3


def test_requests_that_cannot_run_say_why_without_option_names(tmp_path):
    peroxide = EXAMPLES / "hydrogen_peroxide.gjf"
    cases = [
        (dict(steps=0), "steps must be > 0"),
        (dict(primary=2), "primary out of range"),
        (dict(method="gfn0"), "Invalid value for method: 'gfn0' (expected gfn2, gfn1 or gfnff)"),
        (dict(threads=0), "threads must be > 0"),
        (dict(force_constant=-1.0), "force_constant must be > 0"),
        (dict(multiplicity=2), "multiplicity 2 does not fit 18 electrons (charge 0): an even "
                               "count needs an odd multiplicity"),
        (dict(xtb=tmp_path / "no-xtb"), f"xtb '{tmp_path / 'no-xtb'}' is not an executable program"),
        (dict(job=2), f"job 2 out of range: {peroxide} has 1 job"),
        (dict(grid="3-2=1.6"), "grid scans 3-2, the coordinate the first axis scans (2-3); the "
                               "two axes must scan different coordinates"),
        (dict(grid_steps=2), "grid_steps is given without grid"),
        (dict(grid="1-2=1.0", grid_steps=0), "grid_steps must be > 0"),
        (dict(grid="1-2=1.0", jobs=0), "jobs must be > 0"),
    ]
    for keywords, message in cases:
        with pytest.raises(vorm.Error) as raised:
            vorm.preview_scan(peroxide, "2-3=1.5", **keywords)
        assert str(raised.value) == message
    charges = FIXTURES / "tool" / "water_charges.chg"
    with pytest.raises(vorm.Error) as raised:
        vorm.preview_scan(charges, "1-2=1.0", xtb="/bin/true")
    assert str(raised.value) == (f"{charges} is a list of point charges (element, x, y, z, "
                                 "charge), which xtb cannot take: give the atoms as XYZ")
    with pytest.raises(TypeError):
        vorm.preview_scan(peroxide, [1, 2])
    with pytest.raises(FileNotFoundError):
        vorm.preview_scan(tmp_path / "missing.xyz", "1-2=1.5", xtb="/bin/true")


def fake_xtb(tmp_path, body):
    """A stand-in for xtb: a shell script."""
    path = tmp_path / "xtb"
    path.write_text("#!/bin/sh\n" + body)
    path.chmod(stat.S_IRWXU)
    return path


CONVERGED = "   *** GEOMETRY OPTIMIZATION CONVERGED AFTER 3 ITERATIONS ***\n final structure:\n"


@pytest.mark.parametrize("energies, highest, relative", [
    (["-1.17", "-1.14", "0.0", "-1.15"], 1, [0.0, 18.83, None, 12.55]),
    (["0.0", "-1.17", "-1.14", "-1.15"], 2, [None, 0.0, 18.83, 12.55]),
])
def test_an_energy_of_zero_is_passed_over(tmp_path, monkeypatch, energies, highest, relative):
    """No calculation gives 0: as kintrel-profile and kintrel-preview do, it is neither the
    highest point nor the reference of the relative energies."""
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    trajectory = "".join(
        f"2\n energy: {energy} xtb: 6.5.1\nH 0 0 0\nH 0 0 {length}\n"
        for energy, length in zip(energies, ["0.74", "0.826667", "0.913333", "1.0"]))
    xtb = fake_xtb(tmp_path, f"cat > xtbscan.log <<'END'\n{trajectory}END\n"
                   f"cat <<'END'\n{CONVERGED * 5}END\n")
    frame = vorm.XyzFrame(["H", "H"], [[0, 0, 0], [0, 0, 0.74]], "0 1")
    preview = vorm.preview_scan(frame, "1-2=1.0", steps=3, xtb=xtb)
    assert preview.highest == highest
    assert [None if np.isnan(r) else round(r, 2) for r in preview.relative] == relative


def test_xtb_runs_without_the_gil(tmp_path, monkeypatch):
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    trajectory = "".join(
        f"2\n energy: -1.1{i} xtb: 6.5.1\nH 0 0 0\nH 0 0 {length}\n"
        for i, length in enumerate(["0.74", "0.87", "1.0"])
    )
    xtb = fake_xtb(tmp_path, f"sleep 0.5\ncat > xtbscan.log <<'END'\n{trajectory}END\n")
    counted = []
    stop = threading.Event()

    def count():
        n = 0
        while not stop.is_set():
            n += 1
        counted.append(n)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        frame = vorm.XyzFrame(["H", "H"], [[0, 0, 0], [0, 0, 0.74]], "0 1")
        preview = vorm.preview_scan(frame, "1-2=1.0", steps=2, xtb=xtb)
    finally:
        stop.set()
        counter.join()
    assert list(preview.energies) == [-1.10, -1.11, -1.12]
    assert preview.numbers == [1, 2, 3]
    assert preview.warnings == ["xtb's output does not tell which points converged"]
    # One axis has no grid, and no path across one.
    assert preview.grid is None
    with pytest.raises(vorm.Error) as raised:
        preview.lowest_path()
    assert str(raised.value) == "No grid: the scan does not step two coordinates at once"
    # The other thread ran all the while xtb did.
    assert counted[0] > 10000


def test_a_frame_of_the_trajectory_that_does_not_read_costs_its_point(tmp_path, monkeypatch):
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    energies = ["-1.10", "-1.1x", "-1.12"]
    trajectory = "".join(
        f"2\n energy: {energy} xtb: 6.5.1\nH 0 0 0\nH 0 0 {length}\n"
        for energy, length in zip(energies, ["0.74", "0.87", "1.0"])
    )
    xtb = fake_xtb(tmp_path, f"cat > xtbscan.log <<'END'\n{trajectory}END\n")
    frame = vorm.XyzFrame(["H", "H"], [[0, 0, 0], [0, 0, 0.74]], "0 1")
    preview = vorm.preview_scan(frame, "1-2=1.0", steps=2, xtb=xtb)
    assert preview.numbers == [1, 3]
    assert len(preview) == 2
    assert list(preview.energies) == [-1.10, -1.12]
    assert preview.warnings == [
        "line 5 of xtbscan.log: frame 2 has no energy; point 2 is left out",
        "xtb's output does not tell which points converged",
    ]


def test_ctrl_c_ends_xtb_and_raises_keyboard_interrupt(tmp_path, monkeypatch):
    monkeypatch.setenv("TMPDIR", str(tmp_path / "tmp"))
    (tmp_path / "tmp").mkdir()
    xtb = fake_xtb(tmp_path, 'echo $$ > "$0.pid"\nexec sleep 60\n')

    def interrupt(signum, frame):
        raise KeyboardInterrupt

    old = signal.signal(signal.SIGALRM, interrupt)
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.3)
        start = time.monotonic()
        with pytest.raises(KeyboardInterrupt):
            vorm.preview_scan(EXAMPLES / "hydrogen_peroxide.gjf", "2-3=1.5", steps=2, xtb=xtb)
        assert time.monotonic() - start < 3.0
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, old)
    # Its directory is gone, and so is xtb.
    assert os.listdir(tmp_path / "tmp") == []
    pid = (tmp_path / "xtb.pid").read_text().strip()
    try:
        state = open(f"/proc/{pid}/stat").read()
        assert state[state.rindex(")") + 2] == "Z"
    except FileNotFoundError:
        pass


@needs_xtb
def test_a_grid_runs_row_by_row():
    preview = vorm.preview_scan(FIXTURES / "runner" / "fluoride_methyl_chloride.xyz", "1-6=1.5",
                                steps=3, grid="1-2=2.4", grid_steps=2, jobs=2)
    assert len(preview) == 12
    assert preview.grid_steps == 2
    assert preview.names == ["RC1F6", "RC1Cl2"]
    assert preview.failed == [False] * 12
    assert preview.converged == [True] * 12
    # Row by row in Gaussian's order: C-F along each row, back on the second; C-Cl from one
    # row to the next.
    assert preview.targets[:, 0] == pytest.approx([3.0, 2.5, 2.0, 1.5, 1.5, 2.0, 2.5, 3.0,
                                                   3.0, 2.5, 2.0, 1.5])
    assert preview.targets[:, 1] == pytest.approx([1.8] * 4 + [2.1] * 4 + [2.4] * 4)
    assert np.abs(preview.values - preview.targets).max() < 0.03
    assert vorm.preview_scan(EXAMPLES / "sn2_reactant.gjf", "2-1=2.8", steps=2).grid_steps is None


@needs_xtb
def test_a_grids_map_and_path_are_kintrel_previews(kintrel_preview):
    args = [FIXTURES / "runner" / "fluoride_methyl_chloride.xyz", "1-6=1.5", "--steps", "3",
            "--grid", "1-2=2.4", "--grid-steps", "2"]
    preview = vorm.preview_scan(args[0], "1-6=1.5", steps=3, grid="1-2=2.4", grid_steps=2)
    done = subprocess.run([kintrel_preview, *args], capture_output=True, text=True, check=True)
    lines = done.stdout.splitlines()
    # The same grid as GaussianOutput.grid gives of a Gaussian scan.
    grid = preview.grid
    assert isinstance(grid, vorm.ScanGrid)
    assert repr(grid) == "ScanGrid(RC1F6 (4 values) x RC1Cl2 (3 values))"
    assert lines[0] == "grid: RC1F6 (4 values) x RC1Cl2 (3 values)"
    assert grid.shape == (4, 3)
    assert grid.names == ["RC1F6", "RC1Cl2"]
    assert grid.definitions == ["R(1,6)", "R(1,2)"]
    assert grid.values[0] == pytest.approx([3.0, 2.5, 2.0, 1.5])
    assert grid.values[1] == pytest.approx([1.8, 2.1, 2.4])
    assert grid.wraps == (False, False)
    # Gaussian's order: the second row runs back.
    assert grid.points.tolist() == [[1, 8, 9], [2, 7, 10], [3, 6, 11], [4, 5, 12]]
    for number, energy in zip(grid.points.ravel(), grid.energies.ravel()):
        assert energy == preview.energies[number - 1]
    # The lowest path and its saddle as kintrel-preview prints them.
    points, saddle = preview.lowest_path()
    assert lines[-2].startswith("path: " + " -> ".join(map(str, points)) + " (")
    assert lines[-1].startswith(f"saddle: point {saddle} (")
    assert preview.lowest_path(4, 9)[0][::len(preview.lowest_path(4, 9)[0]) - 1] == [4, 9]
    assert preview.highest is None
    # The page shows the map with that path, its saddle marked.
    page = preview._repr_html_()
    assert page.count('{&quot;number&quot;:') == 12
    assert f'&quot;ts_guess&quot;:{saddle - 1},' in page


def test_ctrl_c_during_a_grid_ends_every_xtb(tmp_path, monkeypatch):
    monkeypatch.setenv("TMPDIR", str(tmp_path / "tmp"))
    (tmp_path / "tmp").mkdir()
    # The column's three points are the start itself; each row's xtb works on.
    xtb = fake_xtb(
        tmp_path,
        "if grep -q '^   1: ' scan.inp; then echo $$ >> \"$0.pids\"; exec sleep 60; fi\n"
        "for i in 1 2 3; do echo 4; echo ' energy: -9.0 xtb: 6.5.1'; tail -n +3 structure.xyz;"
        " done > xtbscan.log\n",
    )

    def interrupt(signum, frame):
        raise KeyboardInterrupt

    pid_file = tmp_path / "xtb.pids"
    pressed = []

    def press_ctrl_c_once_two_rows_run():
        deadline = time.monotonic() + 20.0
        while time.monotonic() < deadline:
            if pid_file.exists() and len(pid_file.read_text().split()) >= 2:
                break
            time.sleep(0.01)
        pressed.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGALRM)

    old = signal.signal(signal.SIGALRM, interrupt)
    presser = threading.Thread(target=press_ctrl_c_once_two_rows_run)
    try:
        presser.start()
        with pytest.raises(KeyboardInterrupt):
            vorm.preview_scan(EXAMPLES / "hydrogen_peroxide.gjf", "2-3=1.5", steps=2,
                              grid="1-2=1.0", grid_steps=2, jobs=2, xtb=xtb)
        assert time.monotonic() - pressed[0] < 3.0
    finally:
        presser.join()
        signal.signal(signal.SIGALRM, old)
    assert os.listdir(tmp_path / "tmp") == []
    pids = pid_file.read_text().split()
    assert len(pids) == 2
    for pid in pids:
        try:
            state = open(f"/proc/{pid}/stat").read()
            assert state[state.rindex(")") + 2] == "Z"
        except FileNotFoundError:
            pass


def test_xtb_failing_names_its_kept_log(tmp_path, monkeypatch):
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    xtb = fake_xtb(tmp_path, "echo 'something broke'\nexit 2\n")
    with pytest.raises(vorm.Error) as raised:
        vorm.preview_scan(EXAMPLES / "hydrogen_peroxide.gjf", "2-3=1.5", steps=2, xtb=xtb)
    message = str(raised.value)
    assert message.startswith("xtb failed with exit status 2: something broke; see ")
    log = message.split("; see ", 1)[1]
    assert os.path.dirname(log) == str(tmp_path)
    assert "something broke" in open(log).read()
