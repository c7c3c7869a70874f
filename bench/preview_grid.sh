#!/usr/bin/env bash
# Times kintrel-preview on an 11 x 11 grid (the SN2 surface of Cl- + CH3Br: C-Cl from 3.2 to
# 1.8 Angstrom by C-Br from 1.95 to 3.35, 10 steps each, gas phase): with --jobs 1 and with
# --jobs 2 (both --threads 1) in the same rounds, against the grid's xtb runs done by hand one
# after another (the column and the 11 rows, each on a fresh copy of the files the preview gave
# it, with its command line and environment, its output to a log file). The preview runs once
# with --keep first for those files. Each round runs the three in an order that turns round by
# round; medians after one untimed warm-up round. The speed-up is --jobs 1 over --jobs 2; the
# overhead is --jobs 1 less xtb by hand, over all the grid's points. Last, the preview's own
# cost alone: the same grid with a stand-in for xtb that copies the files each run wrote.
#
# Usage: bench/preview_grid.sh [--build DIR] [--runs N] [--xtb PATH]
#   --build DIR   build tree holding bin/kintrel-preview (default: build/release under the
#                 repository, else build/ci)
#   --runs N      timed rounds (default 9)
#   --xtb PATH    the xtb program (default: xtb on PATH)
#
# Needs xtb (Debian: apt-get install xtb), 2 processors or more, and /usr/bin/python3.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=""
runs=9
xtb=$(command -v xtb || true)
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --xtb) xtb=$2; shift 2 ;;
    -h|--help) sed -n '2,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "preview_grid.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
done
if [[ -z $build ]]; then
  build="$repo/build/release"
  [[ -x $build/bin/kintrel-preview ]] || build="$repo/build/ci"
fi
build=$(cd "$build" && pwd)
preview="$build/bin/kintrel-preview"
[[ -x $preview ]] || { echo "preview_grid.sh: no $preview; build it first" >&2; exit 2; }
[[ -n $xtb && -x $xtb ]] || { echo "preview_grid.sh: xtb not found (Debian: apt-get install xtb)" >&2; exit 2; }

echo "machine: $(nproc) processors, $(uname -sr); load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "xtb: $xtb ($("$xtb" --version 2>/dev/null | grep -o 'xtb version [^ ]*' | head -1))"
echo "preview: $preview"
echo

/usr/bin/python3 - "$preview" "$xtb" "$runs" "$repo/examples" <<'PY'
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

preview, xtb, runs, examples = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
grid = [f"{examples}/sn2_reactant.gjf", "2-1=1.8", "--grid", "2-3=3.35", "--steps", "10",
        "--grid-steps", "10", "--threads", "1"]
points = 11 * 11
command = [xtb, "structure.xyz", "--opt", "--input", "scan.inp", "--verbose", "--gfn", "2"]
env = {"OMP_NUM_THREADS": "1", "OPENBLAS_NUM_THREADS": "1", "MKL_NUM_THREADS": "1",
       "PATH": os.environ.get("PATH", "")}


def timed(argv, cwd, env=None, log=os.devnull):
    """Wall and CPU seconds (the process and the children it waited for) of one run."""
    with open(log, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(argv, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{argv[0]} failed with status {code}")
    return wall, usage.ru_utime + usage.ru_stime


work = tempfile.mkdtemp(prefix="vorm-preview-grid-bench-")
try:
    keep = os.path.join(work, "keep")
    subprocess.run([preview, *grid, "--jobs", "1", "--xtb", xtb, "--keep", keep], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    runs_kept = sorted(os.listdir(keep))  # column, row1 ... row11

    def by_hand():
        """The grid's xtb runs one after another, each on a fresh copy of its files."""
        wall = cpu = 0.0
        for name in runs_kept:
            fresh = os.path.join(work, "fresh")
            os.mkdir(fresh)
            for f in ("structure.xyz", "scan.inp"):
                shutil.copy(os.path.join(keep, name, f), fresh)
            w, c = timed(command, fresh, env, os.path.join(fresh, "xtb.log"))
            shutil.rmtree(fresh)
            wall += w
            cpu += c
        return wall, cpu

    commands = [lambda: timed([preview, *grid, "--jobs", "1"], work),
                lambda: timed([preview, *grid, "--jobs", "2"], work),
                by_hand]
    results = [[], [], []]
    for round_ in range(runs + 1):
        got = [None] * 3
        for k in [(round_ + k) % 3 for k in range(3)]:
            got[k] = commands[k]()
        if round_:  # the first round warms up
            for k in range(3):
                results[k].append(got[k])
    wall = [statistics.median(w for w, _ in r) for r in results]
    cpu = [statistics.median(c for _, c in r) for r in results]
    one, two, hand = wall
    print(f"| {runs} rounds | --jobs 1: wall / CPU (s) | --jobs 2: wall / CPU (s) | speed-up "
          "| xtb by hand, one run after another: wall / CPU (s) | overhead of --jobs 1: total, "
          "per point (ms) | overhead / xtb's wall |")
    print("|---|---|---|---|---|---|---|")
    print(f"| 11 x 11 SN2 grid | {one:.3f} / {cpu[0]:.3f} | {two:.3f} / {cpu[1]:.3f} "
          f"| {one / two:.2f} | {hand:.3f} / {cpu[2]:.3f} | {1000 * (one - hand):+.1f}, "
          f"{1000 * (one - hand) / points:+.2f} | {100 * (one - hand) / hand:+.1f} % |")
    print()
    print("each round's speed-up: " +
          ", ".join(f"{a[0] / b[0]:.2f}" for a, b in zip(results[0], results[1])))
    print("each round's overhead / xtb's wall: " +
          ", ".join(f"{100 * (a[0] - h[0]) / h[0]:+.1f} %" for a, h in zip(results[0], results[2])))

    # The preview's own cost: each xtb run replaced by a script that copies what that run
    # wrote, found by its input file (every run's is different).
    stand_in = os.path.join(work, "copy-xtb")
    with open(stand_in, "w") as script:
        script.write("#!/bin/sh\n"
                     f"for d in {keep}/*; do\n"
                     "  if cmp -s scan.inp \"$d/scan.inp\"; then\n"
                     "    cp \"$d/xtbscan.log\" xtbscan.log; cat \"$d/xtb.log\"; exit 0\n"
                     "  fi\n"
                     "done\nexit 1\n")
    os.chmod(stand_in, 0o755)
    ours, alone = [], []
    for round_ in range(runs + 1):
        w, c = timed([preview, *grid, "--jobs", "1", "--xtb", stand_in], work)
        scratch = os.path.join(work, "scratch")
        aw = ac = 0.0
        for name in runs_kept:
            os.mkdir(scratch)
            shutil.copy(os.path.join(keep, name, "scan.inp"), scratch)
            sw, sc = timed([stand_in], scratch, log=os.path.join(scratch, "xtb.log"))
            shutil.rmtree(scratch)
            aw += sw
            ac += sc
        if round_:
            ours.append((w, c))
            alone.append((aw, ac))
    print()
    print("| --jobs 1 with a stand-in that copies each run's files: wall / CPU (ms) "
          "| the stand-in alone, 12 runs: wall / CPU (ms) | the preview's own, per point (ms) |")
    print("|---|---|---|")
    ow = statistics.median(w for w, _ in ours)
    aw = statistics.median(w for w, _ in alone)
    print(f"| {1000 * ow:.1f} / {1000 * statistics.median(c for _, c in ours):.1f} "
          f"| {1000 * aw:.1f} / {1000 * statistics.median(c for _, c in alone):.1f} "
          f"| {1000 * (ow - aw) / points:.2f} |")
finally:
    shutil.rmtree(work, ignore_errors=True)
PY
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
