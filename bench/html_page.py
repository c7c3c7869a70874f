#!/usr/bin/env python3
"""The page kintrel-profile writes with --html: its size, and how soon it is interactive in a
headless chromium, for a scan of POINTS points of a molecule of ATOMS atoms, or for the page
of an output given with --output (a grid's: its map).

  bench/html_page.py [--program build/release/bin/kintrel-profile] [--points 50] [--atoms 30]
                     [--runs 10] [--work DIR] [--no-webgl] [--output FILE]

The scan is made up: a zigzag chain of carbons with hydrogens, its first bond stretched from
1.54 to 3.0 Angstrom along a Morse curve, written as an XYZ trajectory with energies (E=...).
Each run opens the page from disk at #point=K in the same browser (the network off) and
reads, once <body> says data-ready="1", the milliseconds since the navigation started
(performance.now()); then an arrow key moves to the next point (on a grid's map, the next
place across it) and the time until the page has drawn it is read the same way. Medians and
the worst run are printed.
"""
import argparse
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from headless_browser import Browser, find_browser  # noqa: E402


def chain(atoms):
    """A zigzag chain C-C-C... with two hydrogens on each carbon and one more at each end,
    cut to `atoms` atoms."""
    out = []
    n = 1
    while 3 * n + 2 < atoms:
        n += 1
    for i in range(n):
        x, y = 1.26 * i, 0.0 if i % 2 == 0 else 0.89
        out.append(("C", x, y, 0.0))
    for i in range(n):
        x, y, _ = out[i][1:]
        dy = -0.63 if i % 2 == 0 else 0.63
        out.append(("H", x, y + dy, 0.89))
        out.append(("H", x, y + dy, -0.89))
    out.append(("H", -1.03, -0.36, 0.0))
    out.append(("H", 1.26 * (n - 1) + 1.03, out[n - 1][2] - 0.36, 0.0))
    return out[:atoms]


def trajectory(points, atoms):
    molecule = chain(atoms)
    first = [k for k, a in enumerate(molecule) if a[0] == "H" and abs(a[1]) < 0.01] + [0]
    text = []
    for p in range(points):
        stretch = (3.0 - 1.54) * p / (points - 1)
        r = 1.54 + stretch
        energy = -390.0 + 0.15 * (1 - math.exp(-1.8 * (r - 1.54))) ** 2
        text.append(f"{len(molecule)}\nE={energy:.10f} converged=yes\n")
        for k, (symbol, x, y, z) in enumerate(molecule):
            # The first carbon and its hydrogens move away along the first bond.
            shift = stretch if k in first else 0.0
            dx, dy = -shift * 0.816, -shift * 0.577
            text.append(f"{symbol} {x + dx:.6f} {y + dy:.6f} {z:.6f}\n")
    return "".join(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default="build/release/bin/kintrel-profile")
    parser.add_argument("--points", type=int, default=50)
    parser.add_argument("--atoms", type=int, default=30)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--work", default=None)
    parser.add_argument("--no-webgl", action="store_true",
                        help="a browser without WebGL: the page's flat drawing")
    parser.add_argument("--output", default=None,
                        help="the page of this output instead of a made-up trajectory")
    args = parser.parse_args()
    browser = find_browser()
    if browser is None:
        sys.exit("no browser found (Debian package chromium)")
    work = args.work or tempfile.mkdtemp(prefix="vorm-html-bench-")
    os.makedirs(work, exist_ok=True)
    if args.output:
        source, columns = args.output, []
    else:
        source = os.path.join(work, f"scan_{args.points}x{args.atoms}.xyz")
        with open(source, "w", encoding="utf-8") as f:
            f.write(trajectory(args.points, args.atoms))
        columns = ["1-2"]
    html = os.path.join(work, "scan.html")
    start = time.monotonic()
    subprocess.run([args.program, source, *columns, "--html", html], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    written = time.monotonic() - start
    size = os.path.getsize(html)
    what = (os.path.basename(args.output) if args.output
            else f"{args.points} points of {args.atoms} atoms")
    print(f"{what}: page of {size} bytes ({size / 1048576:.2f} MB), written in "
          f"{written * 1000:.0f} ms (with the run)")
    points = args.points

    ready, step = [], []
    with Browser(browser, extra_flags=["--disable-3d-apis"] if args.no_webgl else []) as b:
        for run in range(args.runs + 1):
            if run == 0 and args.output:
                b.open(f"file://{html}")
                b.wait_for("document.body && document.body.getAttribute('data-ready') === '1'")
                points = b.evaluate("document.querySelectorAll('#rows tr').length")
            # Points from the first, short of the last (whose step goes nowhere).
            k = 1 + run % max(1, points - 1)
            b.open("about:blank")
            b.open(f"file://{html}#point={k}")
            b.wait_for("document.body && document.body.getAttribute('data-ready') === '1' && "
                       f"document.body.getAttribute('data-point') === '{k}'")
            at = b.evaluate("performance.now()")
            drawn = b.evaluate("document.body.getAttribute('data-ready-at')")
            t0 = b.evaluate("performance.now()")
            b.press("ArrowRight", "ArrowRight", 39)
            b.wait_for(f"document.body.getAttribute('data-point') !== '{k}'")
            t1 = b.evaluate("performance.now()")
            if run == 0:
                continue  # the browser's first page pays for starting its renderer
            ready.append(float(drawn) if drawn else at)
            step.append(t1 - t0)
            problems = [p for p in b.problems() if "GL Driver Message" not in p]
            if problems:
                sys.exit(f"the page reported {problems}")
            kind = b.evaluate("document.body.getAttribute('data-viewer')")
    print(f"viewer: {kind}; {args.runs} loads")
    print(f"ready (point drawn) after navigation start: median {statistics.median(ready):.0f} ms, "
          f"worst {max(ready):.0f} ms")
    print(f"arrow key to next point drawn: median {statistics.median(step):.0f} ms, "
          f"worst {max(step):.0f} ms")


if __name__ == "__main__":
    main()
