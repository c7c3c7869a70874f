"""GaussianOutput.grid and GaussianOutput.lowest_path on scans of two coordinates at once:
the fixtures of tests/fixtures/profile (see its README), and the real 2116-point scan at
/tmp/arc/scan_2D_N3H5.out where it is (a public output kept out of the project)."""

import math
import pathlib

import numpy as np
import pytest
from conftest import EXAMPLES, FIXTURES

import vorm

PROFILE = FIXTURES / "profile"


def test_a_grid_has_its_shape_names_values_energies_and_points():
    grid = vorm.read_gaussian_output(PROFILE / "bifluoride_grid.log").grid
    assert repr(grid) == "ScanGrid(R1 (3 values) x R2 (2 values))"
    assert grid.shape == (3, 2)
    assert grid.names == ["R1", "R2"]
    assert grid.definitions == ["R(1,2)", "R(2,3)"]
    assert grid.wraps == (False, False)
    values = grid.values
    assert [v.dtype for v in values] == [np.float64, np.float64]
    np.testing.assert_allclose(values[0], [1.0, 1.1, 1.2])
    np.testing.assert_allclose(values[1], [1.1, 1.3])
    # R(1,2) runs fastest, back and forth.
    assert grid.points.tolist() == [[1, 6], [2, 5], [3, 4]]
    energies = grid.energies
    assert energies.shape == (3, 2) and energies.dtype == np.float64
    relative = (energies - energies[0, 0]) * 627.509474
    np.testing.assert_allclose(relative, [[0.0, 2.0], [1.5, 0.5], [4.0, 3.0]], atol=1e-5)
    for array in (energies, grid.points, values[0]):
        with pytest.raises(ValueError):
            array[0] = 1


def test_places_without_a_point_are_nan_and_zero():
    grid = vorm.read_gaussian_output(PROFILE / "bifluoride_grid_stopped.log").grid
    assert grid.points.tolist() == [[1, 0], [2, 0], [3, 4]]
    assert [math.isnan(e) for e in grid.energies[:, 1]] == [True, True, False]


def test_a_trimmed_grid_takes_its_points_from_the_summary():
    grid = vorm.read_gaussian_output(PROFILE / "trioxidane_grid_trimmed.log.gz").grid
    assert grid.shape == (13, 13)
    assert grid.wraps == (True, True)
    np.testing.assert_allclose(grid.values[0][[0, 6, 12]], [38.3, 218.3, 398.3])
    assert not np.isnan(grid.energies).any()
    assert grid.points[12, 1] == 14 and grid.points[0, 1] == 26


@pytest.mark.parametrize(
    "path, ends, points, saddle",
    [
        ("bifluoride_grid.log", {}, [1, 6], 6),
        ("bifluoride_grid.log", {"from_point": 3, "to_point": 1}, [3, 5, 1], 3),
        ("bifluoride_grid.log", {"to_point": 4}, [1, 5, 4], 4),
        ("bifluoride_grid_stopped.log", {}, [1, 2, 4], 4),
        ("trioxidane_grid_trimmed.log.gz", {"from_point": 120, "to_point": 3},
         [120, 140, 139, 138, 137, 136, 152, 160, 3], 120),
    ],
)
def test_the_lowest_path_and_its_saddle_are_kintrel_profiles(path, ends, points, saddle):
    assert vorm.read_gaussian_output(PROFILE / path).lowest_path(**ends) == (points, saddle)


def test_the_worked_example_crosses_at_point_13():
    out = vorm.read_gaussian_output(EXAMPLES / "sn2_grid_scan.log")
    assert out.lowest_path() == ([1, 9, 13, 17, 25], 13)
    assert out.lowest_path(None, None) == out.lowest_path()


@pytest.mark.parametrize(
    "path, arguments, error, message",
    [
        (EXAMPLES / "sn2_scan.log", (), vorm.Error,
         "No grid: the scan does not step two coordinates at once"),
        (PROFILE / "bifluoride_grid.log", (7,), vorm.Error,
         "from_point 7 is no point of the grid (its points are numbered 1 to 6)"),
        (PROFILE / "bifluoride_grid_stopped.log", (None, 6), vorm.Error,
         "to_point 6 is no point of the grid (its points are numbered 1 to 4)"),
        (PROFILE / "bifluoride_grid.log", (1.0,), TypeError, "from_point must be an int, not float"),
        (PROFILE / "bifluoride_grid.log", (1, "6"), TypeError, "to_point must be an int, not str"),
    ],
)
def test_lowest_path_refuses_what_it_cannot_take(path, arguments, error, message):
    with pytest.raises(error) as raised:
        vorm.read_gaussian_output(path).lowest_path(*arguments)
    assert str(raised.value) == message


def test_a_scan_of_one_coordinate_has_no_grid():
    for path in (EXAMPLES / "sn2_scan.log", PROFILE / "water_bond_trimmed.log",
                 FIXTURES / "g16_log" / "water_opt.log"):
        assert vorm.read_gaussian_output(path).grid is None


def test_points_without_an_energy_that_part_the_ends_leave_no_path(tmp_path):
    text = (PROFILE / "bifluoride_grid.log").read_text()
    for energy in ("-199.540820578", "-199.542414179"):
        assert text.count(f"=  {energy} ") == 1
        text = text.replace(f"=  {energy} ", "=  nan ")
    (tmp_path / "parted.log").write_text(text)
    out = vorm.read_gaussian_output(tmp_path / "parted.log")
    with pytest.raises(vorm.Error) as raised:
        out.lowest_path(to_point=3)
    assert str(raised.value) == (
        "No path from point 1 to point 3: points without an energy part them"
    )
    with pytest.raises(vorm.Error) as raised:
        out.lowest_path(from_point=2)
    assert str(raised.value) == "from_point 2 has no energy; no path starts there"


REAL = pathlib.Path("/tmp/arc/scan_2D_N3H5.out")


@pytest.mark.skipif(not REAL.exists(), reason=f"{REAL} is not there")
def test_the_real_two_dimensional_scan():
    out = vorm.read_gaussian_output(REAL)
    grid = out.grid
    assert grid.shape == (46, 46)
    assert grid.names == ["D1", "D5"]
    assert grid.definitions == ["D(4,1,2,3)", "D(1,2,3,7)"]
    assert not np.isnan(grid.energies).any()
    assert sorted(grid.points.ravel().tolist()) == list(range(1, 2117))
    assert grid.points[45, 0] == 46 and grid.points[45, 1] == 47 and grid.points[0, 45] == 2116
    assert grid.energies[0, 45] == -167.18526  # the summary's: the output's geometry is point 27's
