#!/usr/bin/env python3
"""The pages kintrel-profile writes with --html (and kintrel with --debug-html, found beside
it), opened from disk in a headless chromium with the network off.

  profile_html_check.py webgl PROGRAM SOURCE_DIR WORK_DIR   the molecule drawn by 3Dmol.js
  profile_html_check.py flat  PROGRAM SOURCE_DIR WORK_DIR   the browser without WebGL: the
                                                            page's own flat drawing

Exit 77 (skipped) where no browser is installed (Debian package chromium).
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from headless_browser import Browser, BrowserError, colours, find_browser  # noqa: E402

SKIP = 77
READY = "document.body && document.body.getAttribute('data-ready') === '1'"
SN2 = "examples/sn2_scan.log"
END = " Normal termination of Gaussian 16 at Mon Dec  9 09:20:00 2024."
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def page(program, source, work, fixture, args, name=None, edit=()):
    """Runs the program on a copy of `fixture` named `name` and returns the page's path."""
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, name or os.path.basename(fixture))
    with open(os.path.join(source, fixture), "rb") as f:
        data = f.read()
    for old, new in edit:
        if old.encode() not in data:
            raise SystemExit(f"{fixture}: no {old!r} to replace")
        data = data.replace(old.encode(), new.encode())
    with open(path, "wb") as f:
        f.write(data)
    html = os.path.join(work, "page-" + str(abs(hash(path))) + ".html")
    run = subprocess.run([program, path, *args, "--html", html], capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"{fixture}: exit {run.returncode}: {run.stderr.strip()}")
    return html


def open_at(browser, html, point):
    """Opens the page at `#point=K` and waits until it has drawn a point."""
    browser.events.clear()
    browser.open("about:blank")
    browser.open("file://" + html + ("" if point is None else f"#point={point}"))
    browser.wait_for(READY)
    return browser.evaluate("document.body.getAttribute('data-point')")


def text_of(browser, selector):
    return browser.evaluate(
        f"Array.from(document.querySelectorAll({json.dumps(selector)})).map(e => e.textContent)")


def centre(browser, expression):
    box = browser.evaluate("(() => { const r = (" + expression + ").getBoundingClientRect(); "
                           "return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    return box[0], box[1]


def viewer_colours(browser):
    # A step brings the table's row into sight, which may scroll the view out of it.
    box = browser.evaluate("(() => { const v = document.getElementById('viewer'); "
                           "v.scrollIntoView({block: 'nearest'}); const r = "
                           "v.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()")
    return len(colours(browser.screenshot(tuple(box))))


def no_problems(browser, where):
    # The software renderer's own notes on its speed are no fault of the page.
    found = [p for p in browser.problems() if "GL Driver Message" not in p]
    check(not found, f"{where}: the page reported {found}")


def check_profile(browser, program, source, work, viewer):
    html = page(program, source, work, SN2, ["2-1", "2-3"])
    where = "sn2 #point=3"
    check(open_at(browser, html, 3) == "3", f"{where}: data-point is not 3")
    check(browser.evaluate("document.body.getAttribute('data-viewer')") == viewer,
          f"{where}: the molecule is not drawn by the {viewer} viewer")
    check(viewer_colours(browser) > 20, f"{where}: the molecule's view is (nearly) one colour")
    check(text_of(browser, "#measures li") == ["RC2Cl1 = 2.850 \u00c5", "RC2Br3 = 2.300 \u00c5"],
          f"{where}: coordinates under the view: {text_of(browser, '#measures li')}")
    check(text_of(browser, "#rows tr.selected td") ==
          ["3", "2.850", "2.300", "-3074.01803854", "3.40", "yes"],
          f"{where}: selected row {text_of(browser, '#rows tr.selected td')}")
    check(text_of(browser, "#rows tr.ts td:first-child") == ["5"], f"{where}: the TS guess row")
    check(len(text_of(browser, "#rows tr")) == 9, f"{where}: the table has not 9 rows")
    check(text_of(browser, "#heading th") ==
          ["point", "RC2Cl1 (\u00c5)", "RC2Br3 (\u00c5)", "energy (Hartree)",
           "relative (kcal/mol)", "converged"], f"{where}: heading {text_of(browser, '#heading th')}")
    ring = browser.evaluate("(() => { const r = document.querySelector('.selected-mark'); "
                            "const p = document.querySelectorAll('#plot circle.point')[2]; "
                            "return [r.getAttribute('cx') === p.getAttribute('cx') && "
                            "r.getAttribute('cy') === p.getAttribute('cy'), "
                            "r.getAttribute('visibility')]; })()")
    check(ring == [True, "visible"], f"{where}: the plot's ring is not on point 3: {ring}")

    # Keys, buttons and the plot move the selection.
    for key, code, number, expected in (("ArrowRight", "ArrowRight", 39, "4"),
                                        ("ArrowRight", "ArrowRight", 39, "5"),
                                        ("ArrowLeft", "ArrowLeft", 37, "4"),
                                        ("End", "End", 35, "9"),
                                        ("ArrowRight", "ArrowRight", 39, "9"),
                                        ("Home", "Home", 36, "1"),
                                        ("ArrowLeft", "ArrowLeft", 37, "1")):
        browser.press(key, code, number)
        got = browser.evaluate("document.body.getAttribute('data-point')")
        check(got == expected, f"{where}: {key} gave point {got}, not {expected}")
    browser.click(*centre(browser, "document.querySelectorAll('#plot circle.point')[6]"))
    check(browser.evaluate("document.body.getAttribute('data-point')") == "7",
          f"{where}: a click on the plot's seventh point did not select point 7")
    browser.click(*centre(browser, "document.querySelectorAll('#rows tr')[1]"))
    check(browser.evaluate("document.body.getAttribute('data-point')") == "2",
          f"{where}: a click on the table's second row did not select point 2")
    browser.click(*centre(browser, "document.getElementById('next')"))
    check(browser.evaluate("document.body.getAttribute('data-point')") == "3",
          f"{where}: the next button did not select point 3")
    check(browser.evaluate("location.hash") == "#point=3", f"{where}: the address is not #point=3")
    check(viewer_colours(browser) > 20, f"{where}: after the steps the view is one colour")
    browser.click(*centre(browser, "document.getElementById('play')"))
    browser.wait_for("document.body.getAttribute('data-point') === '9'", timeout=10)
    check(browser.evaluate("document.getElementById('play').textContent") == "Play",
          f"{where}: play did not stop at the last point")
    no_problems(browser, where)

    # An address without a point, or with one the scan does not have, starts at the first.
    for point in (None, 0, 10, "x"):
        got = open_at(browser, html, point)
        check(got == "1", f"sn2 #point={point}: started at point {got}, not 1")
        no_problems(browser, f"sn2 #point={point}")


def save_from(browser, html, name):
    """The text the page's save button hands over as `name`; None (a failure noted) when it
    does not come."""
    downloads = os.path.join(os.path.dirname(html), "downloads")
    os.makedirs(downloads, exist_ok=True)
    for entry in os.listdir(downloads):
        os.remove(os.path.join(downloads, entry))
    browser.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads},
                 session=False)
    open_at(browser, html, 1)
    browser.click(*centre(browser, "document.getElementById('save')"))
    saved = os.path.join(downloads, name)
    deadline = time.monotonic() + 20
    while not os.path.exists(saved) and time.monotonic() < deadline:
        time.sleep(0.05)
    if not os.path.exists(saved):
        check(False, f"no {saved} 20 s after the save button was pressed: {os.listdir(downloads)}")
        return None
    with open(saved, encoding="utf-8") as f:
        return f.read()


def check_saved_path(browser, program, source, work):
    """The save button hands over the path exactly as --xyz writes it."""
    html = page(program, source, work, SN2, ["2-1", "2-3"])
    xyz = os.path.join(work, "sn2_scan_path.xyz")
    subprocess.run([program, os.path.join(work, "sn2_scan.log"), "2-1", "2-3", "--xyz", xyz],
                   check=True, capture_output=True)
    saved = save_from(browser, html, "sn2_scan.xyz")
    if saved is not None:
        with open(xyz, encoding="utf-8") as f:
            check(f.read() == saved, "the saved path differs from what --xyz writes")


def check_hostile_texts(browser, program, source, work):
    """A file name holding markup and an error line that tries to end the data block: shown as
    text, run nowhere."""
    name = ("<script>document.body.setAttribute('data-pwned','0')<img src=x "
            "onerror=\"document.body.setAttribute('data-pwned','1')\">.log")
    error = ("</script><script>document.body.setAttribute('data-pwned','2')</script><!-- "
             "<b>&amp;")
    html = page(program, source, work, SN2, ["2-1", "2-3"], name=name,
                edit=[(END, " " + error + "\n Error termination via Lnk1e in /opt/g16/l502.exe "
                       "at Mon Dec  9 09:20:00 2024.")])
    where = "hostile texts"
    check(open_at(browser, html, 2) == "2", f"{where}: the page did not reach point 2")
    check(browser.evaluate("document.body.getAttribute('data-pwned')") is None,
          f"{where}: text from the file ran as script")
    check(browser.evaluate("document.getElementById('title').textContent") == name,
          f"{where}: the heading is not the file's name")
    check(browser.evaluate("document.title") == name, f"{where}: the title is not the file's name")
    check(text_of(browser, "#warnings li") == ["the job ended with an error: " + error],
          f"{where}: warnings {text_of(browser, '#warnings li')}")
    check(browser.evaluate("document.querySelectorAll('img, b').length") == 0
          and browser.evaluate("document.scripts.length") == 3,
          f"{where}: text from the file became elements")
    no_problems(browser, where)


def check_trajectory(browser, program, source, work):
    """A page from an XYZ trajectory (the frames of the path) and from an output whose point 2
    has no usable energy: no mark in the plot, the others still linked to theirs."""
    xyz = os.path.join(work, "sn2_path.xyz")
    subprocess.run([program, os.path.join(source, SN2), "2-1", "2-3", "--xyz", xyz], check=True,
                   capture_output=True)
    html = page(program, source, work, xyz, ["2-1"], name="sn2_nan.xyz",
                edit=[("E=-3074.02210222", "E=nan")])
    where = "trajectory with a nan energy"
    check(open_at(browser, html, 2) == "2", f"{where}: the page did not reach point 2")
    check(browser.evaluate("document.querySelector('.selected-mark').getAttribute('visibility')")
          == "hidden", f"{where}: point 2 without an energy is marked in the plot")
    check(text_of(browser, "#rows tr.selected td") == ["2", "3.025", "-", "-", "yes"],
          f"{where}: selected row {text_of(browser, '#rows tr.selected td')}")
    browser.press("ArrowRight", "ArrowRight", 39)
    ring = browser.evaluate("(() => { const r = document.querySelector('.selected-mark'); "
                            "const p = document.querySelectorAll('#plot circle.point')[1]; "
                            "return r.getAttribute('cx') === p.getAttribute('cx'); })()")
    check(ring, f"{where}: point 3 is not ringed on the plot's second mark")
    check(text_of(browser, "#measures li") == ["RC2Cl1 = 2.850 \u00c5"],
          f"{where}: coordinates under the view: {text_of(browser, '#measures li')}")
    no_problems(browser, where)


GRID = "tests/fixtures/profile/bifluoride_grid.log"
TRIMMED_GRID = "tests/fixtures/profile/trioxidane_grid_trimmed.log.gz"
ARROWS = {"ArrowLeft": 37, "ArrowUp": 38, "ArrowRight": 39, "ArrowDown": 40, "Home": 36,
          "End": 35}


def point_after(browser, key):
    browser.press(key, key, ARROWS[key])
    return browser.evaluate("document.body.getAttribute('data-point')")


def check_grid(browser, program, source, work, viewer):
    """A grid's page: the map with the path from --from to --to, each cell clickable, the
    arrow keys across and up the map, the buttons and play along the path, which is what the
    save button saves. The 3 x 2 grid (cells (i, j) from 1, the first coordinate across):

        (1,2) point 6  2.0   (2,2) point 5  0.5   (3,2) point 4  3.0
        (1,1) point 1  0     (2,1) point 2  1.5   (3,1) point 3  4.0

    The lowest path from point 1 to point 3 goes through point 5 (as high as through point 2,
    as many moves, a lower sum); its saddle is point 3."""
    html = page(program, source, work, GRID, ["--from", "1", "--to", "3"])
    where = "grid #point=2"
    check(open_at(browser, html, 2) == "2", f"{where}: data-point is not 2")
    check(browser.evaluate("document.body.getAttribute('data-viewer')") == viewer,
          f"{where}: the molecule is not drawn by the {viewer} viewer")
    check(viewer_colours(browser) > 20, f"{where}: the molecule's view is (nearly) one colour")
    place = browser.evaluate("document.getElementById('where').textContent")
    check(place == "point 2 (2, 1)", f"{where}: the place under the view reads {place!r}")
    check(text_of(browser, "#heading th") ==
          ["point", "i", "j", "R1 (\u00c5)", "R2 (\u00c5)", "energy (Hartree)",
           "relative (kcal/mol)", "converged"], f"{where}: heading {text_of(browser, '#heading th')}")
    check(text_of(browser, "#rows tr.selected td") ==
          ["2", "2", "1", "1.100", "1.100", "-199.54082058", "1.50", "yes"],
          f"{where}: selected row {text_of(browser, '#rows tr.selected td')}")
    check(text_of(browser, "#rows tr.saddle td:first-child") == ["3"], f"{where}: the saddle row")
    check(text_of(browser, "#rows tr.on-path td:first-child") == ["1", "3", "5"],
          f"{where}: the path's rows {text_of(browser, '#rows tr.on-path td:first-child')}")
    check(browser.evaluate("document.querySelectorAll('#plot g.cells > rect.cell').length") == 6
          and browser.evaluate("document.querySelectorAll('#plot .saddle').length") == 1
          and browser.evaluate("document.querySelectorAll('#plot g.path polyline').length") > 0,
          f"{where}: the map has not its six cells, its path and its saddle")
    # Cells count row by row: point 2's, (2, 1), is the third.
    outline = browser.evaluate(
        "(() => { const m = document.querySelector('.selected-mark'); "
        "const c = document.querySelectorAll('#plot g.cells > rect')[2]; "
        "return ['x', 'y', 'width', 'height'].every(a => m.getAttribute(a) === c.getAttribute(a)) "
        "&& m.getAttribute('visibility'); })()")
    check(outline == "visible", f"{where}: the selected cell is not outlined: {outline}")

    # The arrows move across the map (the first coordinate) and up it (the second), no
    # further than its edge.
    for key, expected in (("ArrowRight", "3"), ("ArrowRight", "3"), ("ArrowUp", "4"),
                          ("ArrowLeft", "5"), ("ArrowLeft", "6"), ("ArrowUp", "6"),
                          ("ArrowDown", "1"), ("ArrowRight", "2")):
        got = point_after(browser, key)
        check(got == expected, f"{where}: {key} gave point {got}, not {expected}")
    # The buttons, Home and End follow the path: 1, 5, 3.
    steps = (("End", None, "3"), ("Home", None, "1"), (None, "next", "5"), (None, "next", "3"),
             (None, "next", "3"), (None, "previous", "5"))
    for key, button, expected in steps:
        if key:
            got = point_after(browser, key)
        else:
            browser.click(*centre(browser, f"document.getElementById('{button}')"))
            got = browser.evaluate("document.body.getAttribute('data-point')")
        check(got == expected, f"{where}: {key or button} gave point {got}, not {expected}")
    check(browser.evaluate("document.getElementById('where').textContent") ==
          "point 5 (2, 2), 2 of 3 on the path", f"{where}: the place on the path")
    # A click on a cell selects its point, through the marks drawn over it (the lowest point's
    # ring on point 1's cell).
    for cell, expected in ((1, "6"), (0, "1"), (5, "4")):
        browser.click(*centre(browser, f"document.querySelectorAll('#plot g.cells > rect')[{cell}]"))
        got = browser.evaluate("document.body.getAttribute('data-point')")
        check(got == expected, f"{where}: a click on cell {cell} selected point {got}, "
              f"not {expected}")
    browser.click(*centre(browser, "document.getElementById('play')"))
    browser.wait_for("document.body.getAttribute('data-point') === '3' && "
                     "document.getElementById('play').textContent === 'Play'", timeout=10)
    check(viewer_colours(browser) > 20, f"{where}: after the steps the view is one colour")
    no_problems(browser, where)

    # A map whose first coordinate falls as the scan goes on (C-Cl from 3.2 to 1.8 Angstrom):
    # its first places are at the right, and the arrows follow the map as drawn. Point 13 is at
    # (3, 3), rows of five running back and forth.
    html = page(program, source, work, "examples/sn2_grid_scan.log", [])
    where = "falling grid #point=13"
    check(open_at(browser, html, 13) == "13", f"{where}: data-point is not 13")
    for key, expected in (("ArrowRight", "12"), ("ArrowLeft", "13"), ("ArrowLeft", "14"),
                          ("ArrowUp", "17"), ("ArrowDown", "14"), ("ArrowDown", "7")):
        got = point_after(browser, key)
        check(got == expected, f"{where}: {key} gave point {got}, not {expected}")
    no_problems(browser, where)


def check_grid_without_geometries(browser, program, source, work, viewer):
    """An output trimmed to its first optimisations: its other points have only the summary's
    energy. They are selected as any other, and the view says they have no geometry instead of
    showing another point's."""
    html = page(program, source, work, TRIMMED_GRID, [])
    where = "trimmed grid #point=4"
    check(open_at(browser, html, 4) == "4", f"{where}: data-point is not 4")
    shown = "document.getElementById('no-geometry').hidden"
    check(browser.evaluate(shown) is True, f"{where}: point 4 is said to have no geometry")
    for key, expected, hidden, text in (
            ("ArrowRight", "5", True, None),
            ("ArrowRight", "6", False, "Point 6 has no geometry in the file."),
            ("ArrowUp", "21", False, "Point 21 has no geometry in the file."),
            ("ArrowDown", "6", False, "Point 6 has no geometry in the file."),
            ("ArrowLeft", "5", True, None)):
        got = point_after(browser, key)
        check(got == expected, f"{where}: {key} gave point {got}, not {expected}")
        check(browser.evaluate(shown) is hidden, f"{where}: point {got}'s note hidden is not "
              f"{hidden}")
        if text:
            check(browser.evaluate("document.getElementById('no-geometry').textContent") == text,
                  f"{where}: point {got}'s note")
            check(text_of(browser, "#measures li") == [], f"{where}: point {got} has measures")
    check(viewer_colours(browser) > 20, f"{where}: point 5's molecule is not drawn again")
    check(browser.evaluate("document.getElementById('save').disabled") is False,
          f"{where}: the path has points with geometries to save")
    no_problems(browser, where)


def check_saved_grid_path(browser, program, source, work):
    """A grid's save button hands over the path from --from to --to as --xyz writes it."""
    html = page(program, source, work, GRID, ["--from", "1", "--to", "3"])
    xyz = os.path.join(work, "grid_path.xyz")
    subprocess.run([program, os.path.join(work, os.path.basename(GRID)), "--from", "1", "--to",
                    "3", "--xyz", xyz], check=True, capture_output=True)
    saved = save_from(browser, html, "bifluoride_grid.xyz")
    if saved is not None:
        with open(xyz, encoding="utf-8") as f:
            check(f.read() == saved, "the grid's saved path differs from what --xyz writes")


def check_planned(browser, program, source, work, viewer):
    """kintrel --debug-html: the structures of a scan before it runs, without energies. No
    plot; a table of points and coordinates; the molecule at every point."""
    kintrel = os.path.join(os.path.dirname(program), "kintrel")
    os.makedirs(work, exist_ok=True)
    html = os.path.join(work, "planned.html")
    subprocess.run([kintrel, os.path.join(source, "examples", "sn2_reactant.gjf"), "2-1=1.8",
                    "2-3=3.35", "--steps", "8", "--debug-html", html], check=True,
                   capture_output=True)
    where = "planned scan #point=5"
    check(open_at(browser, html, 5) == "5", f"{where}: data-point is not 5")
    check(browser.evaluate("document.body.getAttribute('data-viewer')") == viewer,
          f"{where}: the molecule is not drawn by the {viewer} viewer")
    check(browser.evaluate("getComputedStyle(document.getElementById('plot')).display") == "none",
          f"{where}: a plot is shown without energies")
    check(text_of(browser, "#heading th") == ["point", "RC2Cl1 (\u00c5)", "RC2Br3 (\u00c5)"],
          f"{where}: heading {text_of(browser, '#heading th')}")
    check(text_of(browser, "#rows tr.selected td") == ["5", "2.500", "2.650"],
          f"{where}: selected row {text_of(browser, '#rows tr.selected td')}")
    check(text_of(browser, "#measures li") == ["RC2Cl1 = 2.500 \u00c5", "RC2Br3 = 2.650 \u00c5"],
          f"{where}: coordinates under the view: {text_of(browser, '#measures li')}")
    check(viewer_colours(browser) > 20, f"{where}: the molecule's view is (nearly) one colour")
    for key, expected in (("ArrowRight", "6"), ("ArrowLeft", "5"), ("ArrowLeft", "4")):
        got = point_after(browser, key)
        check(got == expected, f"{where}: {key} gave point {got}, not {expected}")
    no_problems(browser, where)


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("webgl", "flat"):
        print(__doc__)
        sys.exit(2)
    mode, program, source, work = sys.argv[1:]
    path = find_browser()
    if path is None:
        print("no browser found (Debian package chromium); the page's browser tests skipped")
        sys.exit(SKIP)
    work = os.path.abspath(os.path.join(work, mode))
    flags = ["--disable-3d-apis"] if mode == "flat" else []
    try:
        with Browser(path, extra_flags=flags) as browser:
            viewer = "webgl" if mode == "webgl" else "canvas"
            check_profile(browser, program, source, work, viewer)
            check_grid(browser, program, source, work, viewer)
            check_grid_without_geometries(browser, program, source, work, viewer)
            check_planned(browser, program, source, work, viewer)
            if mode == "webgl":
                check_saved_path(browser, program, source, work)
                check_saved_grid_path(browser, program, source, work)
                check_hostile_texts(browser, program, source, work)
                check_trajectory(browser, program, source, work)
    except BrowserError as e:
        failures.append(str(e))
        print("FAILED: " + str(e))
    if failures:
        sys.exit(1)
    print(f"pages checked in {mode} mode")


if __name__ == "__main__":
    main()
