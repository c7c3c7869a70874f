"""The scan's page from Python: to_html writes what the programs' --html writes, _repr_html_
gives it inside an iframe for notebooks, and that iframe works in a real browser (Debian's
chromium, headless; skipped without one)."""

import html
import re
import shutil
import subprocess
import sys

import pytest
from conftest import EXAMPLES, FIXTURES, SOURCE_DIR, write

import vorm

sys.path.insert(0, str(SOURCE_DIR / "tests" / "support"))
from headless_browser import Browser, find_browser  # noqa: E402

SN2 = EXAMPLES / "sn2_scan.log"
FRAME = re.compile(
    r'^<iframe sandbox="allow-scripts allow-downloads" '
    r'style="width: 100%; height: 900px; border: 0" srcdoc="([^"<>]*)"></iframe>$')


def srcdoc(notebook_html):
    """The page an iframe from _repr_html_ holds."""
    match = FRAME.match(notebook_html)
    assert match, notebook_html[:200]
    return html.unescape(match.group(1))


def test_an_output_writes_the_page_kintrel_profile_writes(kintrel_profile, tmp_path):
    out = vorm.read_gaussian_output(SN2)
    out.to_html(tmp_path / "py.html", ["2-1", "2-3"])
    subprocess.run([kintrel_profile, SN2, "2-1", "2-3", "--html", tmp_path / "cli.html"],
                   check=True, capture_output=True)
    assert (tmp_path / "py.html").read_bytes() == (tmp_path / "cli.html").read_bytes()
    # Without coordinates, the notebook's page and the file hold the same page.
    out.to_html(str(tmp_path / "default.html"))
    assert srcdoc(out._repr_html_()) == (tmp_path / "default.html").read_text(encoding="utf-8")


GRID = FIXTURES / "profile" / "bifluoride_grid.log"


def test_a_grid_writes_the_page_kintrel_profile_writes(kintrel_profile, tmp_path):
    """The map with the lowest path between the points asked for, as --from and --to give it;
    by default, and in a notebook, from the first point to the last."""
    out = vorm.read_gaussian_output(GRID)
    out.to_html(tmp_path / "py.html", from_point=3, to_point=1)
    subprocess.run([kintrel_profile, GRID, "--from", "3", "--to", "1", "--html",
                    tmp_path / "cli.html"], check=True, capture_output=True)
    page = (tmp_path / "py.html").read_text(encoding="utf-8")
    assert page == (tmp_path / "cli.html").read_text(encoding="utf-8")
    assert '"grid":{"shape":[3,2],"path":[2,4,0],"saddle":2}' in page
    subprocess.run([kintrel_profile, GRID, "--html", tmp_path / "default.html"], check=True,
                   capture_output=True)
    assert srcdoc(out._repr_html_()) == (tmp_path / "default.html").read_text(encoding="utf-8")


def test_ends_of_a_path_the_grid_refuses_write_no_page(tmp_path):
    grid = vorm.read_gaussian_output(GRID)
    line = vorm.read_gaussian_output(SN2)
    cases = [
        (lambda: grid.to_html(tmp_path / "p.html", from_point=7), vorm.Error,
         "from_point 7 is no point of the grid (its points are numbered 1 to 6)"),
        (lambda: grid.to_html(tmp_path / "p.html", to_point="6"), TypeError,
         "to_point must be an int, not str"),
        (lambda: line.to_html(tmp_path / "p.html", from_point=1), vorm.Error,
         "No grid: the scan does not step two coordinates at once"),
    ]
    for call, kind, message in cases:
        with pytest.raises(kind) as error:
            call()
        assert str(error.value) == message
    assert list(tmp_path.iterdir()) == []


def test_a_trajectory_writes_the_page_kintrel_profile_writes(kintrel_profile, tmp_path):
    path = tmp_path / "sn2_path.xyz"
    subprocess.run([kintrel_profile, SN2, "--xyz", path], check=True, capture_output=True)
    frames = vorm.read_xyz(path)
    # Still the list it always was.
    assert isinstance(frames, list) and isinstance(frames, vorm.XyzTrajectory)
    assert len(frames) == 9 and isinstance(frames[0], vorm.XyzFrame)
    assert frames.path == str(path)
    frames.to_html(tmp_path / "py.html", ["2-1"])
    subprocess.run([kintrel_profile, path, "2-1", "--html", tmp_path / "cli.html"], check=True,
                   capture_output=True)
    assert (tmp_path / "py.html").read_bytes() == (tmp_path / "cli.html").read_bytes()
    frames.to_html(tmp_path / "bare.html")
    assert srcdoc(frames._repr_html_()) == (tmp_path / "bare.html").read_text(encoding="utf-8")


def test_nothing_to_show_gives_the_repr_in_a_notebook_and_an_error_from_to_html(tmp_path):
    frames = vorm.read_xyz(EXAMPLES / "four_atoms.xyz")
    assert frames._repr_html_() is None
    with pytest.raises(vorm.Error) as error:
        frames.to_html(tmp_path / "p.html")
    assert str(error.value) == (
        f"No energy in frame 1 of {EXAMPLES / 'four_atoms.xyz'} (an XYZ trajectory needs one in "
        "every comment line: E=..., energy=... or xtb's energy: ...)")
    empty = vorm.XyzTrajectory([], "none.xyz")
    assert empty._repr_html_() is None
    with pytest.raises(vorm.Error, match="^No frames in none.xyz$"):
        empty.to_html(tmp_path / "p.html")
    assert not (tmp_path / "p.html").exists()


def test_bad_requests_say_why_and_write_nothing(tmp_path):
    out = vorm.read_gaussian_output(SN2)
    cases = [
        (lambda: out.to_html(tmp_path / "p.html", ["2-9"]), vorm.Error,
         "Atom index out of range: 2-9 (the job has 6 atoms)"),
        (lambda: out.to_html(tmp_path / "p.html", "2-1"), TypeError,
         "coordinates must be a list of str, not str"),
        (lambda: vorm.read_xyz(SN2.with_name("cluster.xyz")).to_html(tmp_path / "p.html", "1-2"),
         TypeError, "coordinates must be a list of str, not str"),
        (lambda: out.to_html(tmp_path / "no" / "p.html"), FileNotFoundError, None),
    ]
    for call, kind, message in cases:
        with pytest.raises(kind) as error:
            call()
        if message is not None:
            assert str(error.value) == message
    assert list(tmp_path.iterdir()) == []


def test_an_output_without_a_geometry_shows_as_its_repr(tmp_path):
    log = write(tmp_path / "none.log", " Entering Gaussian System, Link 0=g16\n"
                " Normal termination of Gaussian 16 at Mon Dec  9 09:20:00 2024.\n")
    out = vorm.read_gaussian_output(log)
    assert out._repr_html_() is None
    with pytest.raises(vorm.Error) as error:
        out.to_html(tmp_path / "p.html")
    assert str(error.value) == f"No geometry in {log}"


@pytest.mark.skipif(shutil.which("xtb") is None, reason="xtb is not installed")
def test_a_preview_writes_the_page(tmp_path):
    preview = vorm.preview_scan(EXAMPLES / "hydrogen_peroxide.gjf", "2-3=1.6", steps=3)
    preview.to_html(tmp_path / "p.html")
    page = (tmp_path / "p.html").read_text(encoding="utf-8")
    assert "<title>xtb preview (gfn2)</title>" in page
    assert page.count('{"number":') == 4
    assert f'"ts_guess":{"null" if preview.highest is None else preview.highest},' in page
    assert srcdoc(preview._repr_html_()) == page


def test_the_notebook_frame_runs_in_a_browser(tmp_path):
    """The iframe as a notebook puts it into its page: the scan's page runs inside it, draws
    its first point, and reports nothing wrong."""
    browser = find_browser()
    if browser is None:
        pytest.skip("no browser found (Debian package chromium)")
    cell = vorm.read_gaussian_output(SN2)._repr_html_()
    notebook = write(tmp_path / "notebook.html",
                     "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                     "<div class=\"output\">" + cell + "</div></body></html>")
    with Browser(browser) as b:
        b.open(notebook.as_uri())
        frames = []
        for _ in range(200):
            frames = b.frame_sessions()
            if frames:
                break
            b.evaluate("1")
        assert len(frames) == 1
        ready = ("document.body && document.body.getAttribute('data-ready') === '1' && "
                 "[document.body.getAttribute('data-point'), "
                 "document.body.getAttribute('data-viewer'), "
                 "document.querySelectorAll('#rows tr').length]")
        value, _ = b.wait_for(ready, session=frames[0])
        assert value == ["1", "webgl", 9]
        # The frame cannot reach the notebook's page: it runs in an origin of its own.
        assert b.evaluate("(() => { try { return parent.document.title; } catch (e) "
                          "{ return e.name; } })()", session=frames[0]) == "SecurityError"
        problems = [p for p in b.problems() if "GL Driver Message" not in p]
        assert problems == []
