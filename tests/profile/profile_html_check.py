#!/usr/bin/env python3
"""The pages kintrel-profile writes with --html, opened from disk in a headless chromium with
the network off.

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
    with open(os.path.join(source, fixture), encoding="utf-8") as f:
        text = f.read()
    for old, new in edit:
        if old not in text:
            raise SystemExit(f"{fixture}: no {old!r} to replace")
        text = text.replace(old, new)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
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
    box = browser.evaluate("(() => { const r = document.getElementById('viewer')"
                           ".getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()")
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


def check_saved_path(browser, program, source, work):
    """The save button hands over the path exactly as --xyz writes it."""
    html = page(program, source, work, SN2, ["2-1", "2-3"])
    xyz = os.path.join(work, "sn2_scan_path.xyz")
    subprocess.run([program, os.path.join(work, "sn2_scan.log"), "2-1", "2-3", "--xyz", xyz],
                   check=True, capture_output=True)
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads, exist_ok=True)
    for name in os.listdir(downloads):
        os.remove(os.path.join(downloads, name))
    browser.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads},
                 session=False)
    open_at(browser, html, 1)
    browser.click(*centre(browser, "document.getElementById('save')"))
    saved = os.path.join(downloads, "sn2_scan.xyz")
    deadline = time.monotonic() + 20
    while not os.path.exists(saved) and time.monotonic() < deadline:
        time.sleep(0.05)
    if not os.path.exists(saved):
        check(False, f"no {saved} 20 s after the save button was pressed: {os.listdir(downloads)}")
        return
    with open(xyz, encoding="utf-8") as f, open(saved, encoding="utf-8") as g:
        check(f.read() == g.read(), "the saved path differs from what --xyz writes")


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
            check_profile(browser, program, source, work, "webgl" if mode == "webgl" else "canvas")
            if mode == "webgl":
                check_saved_path(browser, program, source, work)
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
