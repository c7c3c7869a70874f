#!/usr/bin/env python3
"""kintrel-profile's SVG plots and grid maps, checked from outside the program.

  profile_svg_check.py xml    PROGRAM SOURCE_DIR WORK_DIR   parse each plot and map as XML and
                                                             count its marks
  profile_svg_check.py render PROGRAM SOURCE_DIR WORK_DIR   render each with rsvg-convert
                                                             (exit 77, skipped, without it)
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
SKIP = 77

# The room a text takes, as the program reckons it in its fonts: each character 0.65 em wide,
# 0.8 em above the baseline and 0.25 em below.
CHAR_WIDTH_EM, ASCENT_EM, DESCENT_EM = 0.65, 0.8, 0.25

FAILED_SN2 = ("Normal termination of Gaussian 16 at Mon Dec  9 09:20:00 2024.",
              "Convergence failure -- run terminated.\n"
              " Error termination via Lnk1e in /opt/g16/l502.exe at Mon Dec  9 09:20:00 2024.")
STOPPED = "the output stops before the job ended"


def case(fixture, args, points, unconverged, ts, x_label, warning=None, edit=None, name=None):
    """A plot to check: the output (a fixture, edited by replacing edit[0] with edit[1]) and
    the arguments, what it shows: points, points that did not converge, TS-guess marks, the
    x axis's title, the line under the title."""
    return dict(fixture=fixture, args=args, points=points, unconverged=unconverged, ts=ts,
                x_label=x_label, warning=warning, edit=edit, name=name)


CASES = [
    case("examples/sn2_scan.log", ["2-1", "2-3"], 9, 0, 1, "RC2Cl1 (\u00c5)"),
    case("tests/fixtures/profile/h2o2_scan_relaxed.log", [], 6, 1, 1, "D(3,1,2,4) (degrees)",
         "the job ended with an error: Optimization stopped. -- Number of steps exceeded,"
         "  NStep=   2"),
    case("tests/fixtures/g16_log/water_scan_relaxed.log", [], 3, 1, 0, "R(1,2) (\u00c5)",
         "the job ended with an error: Optimization stopped. -- Number of steps exceeded,"
         "  NStep=   3"),
    case("tests/fixtures/g16_log/h2o2_scan_unrelaxed.log", [], 3, 0, 0, "D(4,2,1,3) (degrees)"),
    case("tests/fixtures/g16_log/water_opt.log", [], 3, 2, 0, "point"),
    case("tests/fixtures/g16_log/water_opt_truncated.log", [], 2, 2, 0, "point", STOPPED),
    case("tests/fixtures/g16_log/two_jobs.log", ["--job", "2"], 1, 0, 0, "point"),
    case("tests/fixtures/g16_log/water_bomd.log", ["2-1-3"], 3, 0, 0, "AH2O1H3 (degrees)"),
    # A barrier of thousands of kcal/mol: wide tick labels on the y axis; a failed run.
    case("examples/sn2_scan.log", ["1-2-3"], 9, 0, 1, "ACl1C2Br3 (degrees)",
         "the job ended with an error: Convergence failure -- run terminated.",
         edit=[("-3074.00122604", "-3068.00122604"), FAILED_SN2], name="sn2_high.log"),
]


def grid_map(fixture, args, cells, hatched, path, x_label, y_label):
    """A map to check: the output and the arguments, its cells, those hatched (no energy),
    whether a path is drawn, the axes' titles."""
    return dict(fixture=fixture, args=args, cells=cells, hatched=hatched, path=path,
                x_label=x_label, y_label=y_label)


MAPS = [
    grid_map("tests/fixtures/profile/bifluoride_grid.log", [], 6, 0, True,
             "R1 = R(1,2) (\u00c5)", "R2 = R(2,3) (\u00c5)"),
    grid_map("tests/fixtures/profile/bifluoride_grid_stopped.log", [], 6, 2, True,
             "R1 = R(1,2) (\u00c5)", "R2 = R(2,3) (\u00c5)"),
    grid_map("tests/fixtures/profile/trioxidane_grid_trimmed.log.gz", ["--from", "120", "--to", "3"],
             169, 0, True, "D1 = D(1,2,3,4) (degrees)", "D2 = D(2,3,4,5) (degrees)"),
    grid_map("examples/sn2_grid_scan.log", [], 25, 0, True, "R1 = R(1,2) (\u00c5)",
             "R2 = R(2,3) (\u00c5)"),
]


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def plot(program, source, work, c, name=None):
    """Runs the program on a copy of the case's output named `name` and returns the paths."""
    os.makedirs(work, exist_ok=True)
    log = os.path.join(work, name or c["name"] or os.path.basename(c["fixture"]))
    with open(os.path.join(source, c["fixture"]), encoding="utf-8") as f:
        text = f.read()
    for old, new in c["edit"] or []:
        if old not in text:
            fail(f"{c['fixture']}: no {old!r} to replace")
        text = text.replace(old, new)
    with open(log, "w", encoding="utf-8") as f:
        f.write(text)
    svg = log + ".svg"
    run = subprocess.run([program, log, *c["args"], "--svg", svg], capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"{c['fixture']}: exit {run.returncode}: {run.stderr.strip()}")
    return log, svg


def classes(element):
    return element.get("class", "").split()


def text_boxes(root):
    """(box, text element) for every text: box = (left, top, right, bottom) in pixels."""
    parents = {child: parent for parent in root.iter() for child in parent}
    boxes = []
    for t in root.iter(SVG + "text"):
        size = t.get("font-size") or parents[t].get("font-size")
        if size is None:
            fail(f"text {t.text!r} has no font size")
        size = float(size)
        x, y = float(t.get("x")), float(t.get("y"))
        width = CHAR_WIDTH_EM * size * len(t.text or "")
        anchor = t.get("text-anchor", "start")
        start = {"start": 0.0, "middle": -width / 2, "end": -width}[anchor]
        transform = t.get("transform")
        if transform is None:
            box = (x + start, y - ASCENT_EM * size, x + start + width, y + DESCENT_EM * size)
        else:
            # rotate(-90 x y) about the text's own anchor: the text runs upwards.
            angle, cx, cy = (float(v) for v in transform[len("rotate("):-1].split())
            if (angle, cx, cy) != (-90.0, x, y):
                fail(f"unexpected transform {transform}")
            box = (x - ASCENT_EM * size, y - start - width, x + DESCENT_EM * size, y - start)
        boxes.append((box, t))
    return boxes


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check_layout(where, root, width, height):
    """No label crosses an axis, a tick or another label, or leaves the picture."""
    frames = [r for r in root.iter(SVG + "rect") if "frame" in classes(r)]
    if len(frames) != 1:
        fail(f"{where}: {len(frames)} plot frames")
    f = frames[0]
    left, top = float(f.get("x")), float(f.get("y"))
    right, bottom = left + float(f.get("width")), top + float(f.get("height"))
    ticks = [l for l in root.iter(SVG + "line") if l.get("stroke") == "#000000"]
    boxes = text_boxes(root)
    for i, (box, t) in enumerate(boxes):
        label = f"{where}: label {t.text!r}"
        if not (0 <= box[0] and box[2] <= width and 0 <= box[1] and box[3] <= height):
            fail(f"{label} leaves the picture: {box}")
        if "ts-label" in classes(t):
            if not (left < box[0] and box[2] < right and top < box[1] and box[3] < bottom):
                fail(f"{label} crosses the axes: {box}")
        elif overlap(box, (left, top, right, bottom)):
            fail(f"{label} crosses the axes: {box}")
        for line in ticks:
            x1, y1, x2, y2 = (float(line.get(k)) for k in ("x1", "y1", "x2", "y2"))
            if overlap(box, (min(x1, x2) - 0.5, min(y1, y2) - 0.5, max(x1, x2) + 0.5,
                             max(y1, y2) + 0.5)):
                fail(f"{label} crosses a tick at {x1},{y1}")
        for other, u in boxes[i + 1:]:
            if overlap(box, other):
                fail(f"{label} overlaps {u.text!r}")
    return left, right


def check_dihedral_axis(where, root, left, right):
    """Ticks every 30, 60, 90 or 180k degrees, from the last one at or below the lowest point
    to the first at or above the highest."""
    axis = [g for g in root.iter(SVG + "g") if "x-axis" in classes(g)][0]
    values = [float(t.text) for t in axis.iter(SVG + "text")]
    step = values[1] - values[0]
    if step not in (30, 60, 90) and step % 180 != 0:
        fail(f"{where}: the dihedral axis steps by {step}")
    if any(v % step != 0 for v in values) or any(
            b - a != step for a, b in zip(values, values[1:])):
        fail(f"{where}: dihedral ticks {values}")
    xs = [float(c.get("cx")) for c in root.iter(SVG + "circle") if "point" in classes(c)]
    at = [values[0] + (x - left) / (right - left) * (values[-1] - values[0]) for x in xs]
    if not (values[0] <= min(at) + 1e-6 and max(at) - 1e-6 <= values[-1]):
        fail(f"{where}: the axis {values[0]}..{values[-1]} misses points at {min(at)}..{max(at)}")
    if not (min(at) < values[0] + step and values[-1] - step < max(at)):
        fail(f"{where}: the axis {values[0]}..{values[-1]} is wider than {min(at)}..{max(at)}")


def draw_map(program, source, work, m):
    """Runs the program on a copy of the map's output and returns the SVG's path."""
    os.makedirs(work, exist_ok=True)
    log = os.path.join(work, os.path.basename(m["fixture"]))
    shutil.copyfile(os.path.join(source, m["fixture"]), log)
    svg = log + ".svg"
    run = subprocess.run([program, log, *m["args"], "--svg", svg], capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"{m['fixture']}: exit {run.returncode}: {run.stderr.strip()}")
    return svg


def check_map(program, source, work, m):
    svg = draw_map(program, source, work, m)
    root = ET.parse(svg).getroot()
    where = m["fixture"]
    width, height = float(root.get("width")), float(root.get("height"))
    group = [g for g in root.iter(SVG + "g") if "cells" in classes(g)]
    cells = list(group[0].iter(SVG + "rect")) if group else []
    if len(cells) != m["cells"]:
        fail(f"{where}: {len(cells)} cells, expected {m['cells']}")
    hatched = [c for c in cells if c.get("fill") == "url(#no-energy)"]
    if len(hatched) != m["hatched"]:
        fail(f"{where}: {len(hatched)} hatched cells, expected {m['hatched']}")
    if any(c.find(SVG + "title") is None for c in cells):
        fail(f"{where}: a cell without its title")
    paths = [g for g in root.iter(SVG + "g") if "path" in classes(g)]
    saddles = [p for p in root.iter(SVG + "path") if "saddle" in classes(p)]
    if m["path"] != bool(paths) or m["path"] != bool(saddles):
        fail(f"{where}: {len(paths)} paths and {len(saddles)} saddles drawn")
    if len([c for c in root.iter(SVG + "circle") if "lowest" in classes(c)]) != 1:
        fail(f"{where}: no lowest point marked")
    texts = list(root.iter(SVG + "text"))
    for kind, want in (("x-label", m["x_label"]), ("y-label", m["y_label"])):
        got = [t.text for t in texts if kind in classes(t)]
        if got != [want]:
            fail(f"{where}: {kind} reads {got}")
    for kind, label in (("x-axis", m["x_label"]), ("y-axis", m["y_label"])):
        axis = [g for g in root.iter(SVG + "g") if kind in classes(g)][0]
        values = [float(t.text) for t in axis.iter(SVG + "text")]
        if len(values) < 2:
            fail(f"{where}: {kind} has {len(values)} ticks")
        if label.endswith("(degrees)") and any(v % 60 != 0 for v in values):
            fail(f"{where}: dihedral ticks {values} not at multiples of 60")
    for t in texts:
        if re.search(r"(^|[^0-9.])-0(\.0*)?$", t.text or ""):
            fail(f"{where}: a label reads {t.text!r}")
    check_layout(where, root, width, height)


def check_xml(program, source, work):
    for c in CASES:
        log, svg = plot(program, source, work, c)
        root = ET.parse(svg).getroot()
        where = c["name"] or c["fixture"]
        if root.tag != SVG + "svg" or root.get("version") != "1.1":
            fail(f"{where}: root is {root.tag} version {root.get('version')}")
        width, height = float(root.get("width")), float(root.get("height"))
        circles = list(root.iter(SVG + "circle"))
        marks = [m for m in circles if "point" in classes(m)]
        points = c["points"]
        if len(marks) != points:
            fail(f"{where}: {len(marks)} points drawn, expected {points}")
        open_marks = [m for m in marks if "not-converged" in classes(m)]
        if len(open_marks) != c["unconverged"]:
            fail(f"{where}: {len(open_marks)} points marked not converged, "
                 f"expected {c['unconverged']}")
        ts_marks = [m for m in circles if "ts-guess" in classes(m)]
        if len(ts_marks) != c["ts"]:
            fail(f"{where}: {len(ts_marks)} TS-guess marks, expected {c['ts']}")
        lines = [p for p in root.iter(SVG + "polyline") if "profile" in classes(p)]
        if len(lines) != 1 or len(lines[0].get("points").split()) != points:
            fail(f"{where}: the line does not join the {points} points")
        for m in circles:
            x, y = float(m.get("cx")), float(m.get("cy"))
            if not (0 <= x <= width and 0 <= y <= height):
                fail(f"{where}: a circle at {x},{y} lies outside the picture")
        texts = list(root.iter(SVG + "text"))
        titles = [t.text for t in texts if "title" in classes(t)]
        if titles != [os.path.basename(log)]:
            fail(f"{where}: title {titles}")
        warnings = [t.text for t in texts if "warning" in classes(t)]
        # SVG shows each run of blanks as one.
        if warnings != ([" ".join(c["warning"].split())] if c["warning"] else []):
            fail(f"{where}: the line under the title reads {warnings}")
        x_labels = [t.text for t in texts if "x-label" in classes(t)]
        if x_labels != [c["x_label"]]:
            fail(f"{where}: x axis titled {x_labels}")
        if not [t for t in texts if "y-label" in classes(t)]:
            fail(f"{where}: no y-label")
        for t in texts:
            if re.search(r"(^|[^0-9.])-0(\.0*)?$", t.text or ""):
                fail(f"{where}: a label reads {t.text!r}")
        left, right = check_layout(where, root, width, height)
        if c["x_label"].startswith("D") and c["x_label"].endswith("(degrees)"):
            check_dihedral_axis(where, root, left, right)
    # A file name with the characters XML reserves is still a well-formed title.
    log, svg = plot(program, source, work, CASES[0], name="a&b<c>'d\".log")
    titles = [t.text for t in ET.parse(svg).getroot().iter(SVG + "text") if "title" in classes(t)]
    if titles != ["a&b<c>'d\".log"]:
        fail(f"escaped title read back as {titles}")
    for m in MAPS:
        check_map(program, source, work, m)
    print(f"{len(CASES) + 1} plots and {len(MAPS)} maps parsed")


def render(renderer, svg, where, size):
    """Renders the picture with rsvg-convert: a PNG of `size` (width, height), no complaint."""
    png = svg + ".png"
    run = subprocess.run([renderer, svg, "-o", png], capture_output=True, text=True)
    if run.returncode != 0 or run.stderr.strip():
        fail(f"{where}: rsvg-convert: exit {run.returncode} {run.stderr.strip()}")
    with open(png, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{where}: rsvg-convert wrote no PNG")
    width, height = struct.unpack(">II", head[16:24])
    if (width, height) != size:
        fail(f"{where}: rendered {width}x{height}, expected {size[0]}x{size[1]}")


def check_render(program, source, work):
    renderer = shutil.which("rsvg-convert")
    if renderer is None:
        print("rsvg-convert not found (Debian package librsvg2-bin); rendering skipped")
        sys.exit(SKIP)
    for c in CASES:
        _, svg = plot(program, source, work, c)
        render(renderer, svg, c["name"] or c["fixture"], (720, 450))
    for m in MAPS:
        render(renderer, draw_map(program, source, work, m), m["fixture"], (780, 660))
    print(f"{len(CASES)} plots and {len(MAPS)} maps rendered")


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("xml", "render"):
        print(__doc__)
        sys.exit(2)
    mode, program, source, work = sys.argv[1:]
    (check_xml if mode == "xml" else check_render)(program, source, work)


if __name__ == "__main__":
    main()
