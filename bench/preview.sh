#!/usr/bin/env bash
# Times kintrel-preview against running xtb by hand on the same input: for each example the
# preview runs once with --keep to get the files it gives xtb, then, round by round and
# alternating, the preview as a user runs it and xtb started on a fresh copy of those files
# with the same command line, environment (OMP_NUM_THREADS=1 and nothing else that matters)
# and its output sent to a log file, as the preview sends it. The difference of the medians
# is what the preview adds: writing the input, starting xtb, reading its trajectory and
# log, the checks, the table and removing the directory. Wall and CPU times (the process and
# its children) are reported. Beside them, a shell script doing by hand what the preview does
# around xtb (a fresh directory, the two files copied in, xtb with that environment, the
# directory removed). Last, the preview's own cost alone: the same runs with a stand-in for
# xtb that only copies the files xtb wrote.
#
# With --grid, an 11 x 11 grid instead (the SN2 surface of Cl- + CH3Br: C-Cl from 3.2 to 1.8
# Angstrom by C-Br from 1.95 to 3.35, 10 steps each, gas phase): the preview with --jobs 1 and
# with --jobs 2 (both --threads 1) in the same rounds, against the grid's xtb runs done by hand
# one after another (the column and the 11 rows, each on a fresh copy of the files the preview
# gave it). The speed-up is --jobs 1 over --jobs 2; the overhead is --jobs 1 less xtb by hand;
# the preview's own work is the CPU time of its process (its threads, not xtb) per point.
#
# Usage: bench/preview.sh [--grid] [--build DIR] [--runs N] [--xtb PATH]
#   --grid        the grid instead of the examples
#   --build DIR   build tree holding bin/kintrel-preview (default: build/release under the
#                 repository, else build/ci)
#   --runs N      timed rounds per example (default 15; the 27-atom example a third of them;
#                 the grid 9), after one untimed warm-up round
#   --xtb PATH    the xtb program (default: xtb on PATH)
#
# Needs xtb (Debian: apt-get install xtb) and /usr/bin/python3; the grid 2 processors or more.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=""
runs=""
mode=examples
xtb=$(command -v xtb || true)
while [[ $# -gt 0 ]]; do
  case "$1" in
    --grid) mode=grid; shift ;;
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --xtb) xtb=$2; shift 2 ;;
    -h|--help) sed -n '2,27p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "preview.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
done
if [[ -z $build ]]; then
  build="$repo/build/release"
  [[ -x $build/bin/kintrel-preview ]] || build="$repo/build/ci"
fi
[[ -n $runs ]] || { [[ $mode == grid ]] && runs=9 || runs=15; }
build=$(cd "$build" && pwd)
preview="$build/bin/kintrel-preview"
[[ -x $preview ]] || { echo "preview.sh: no $preview; build it first" >&2; exit 2; }
[[ -n $xtb && -x $xtb ]] || { echo "preview.sh: xtb not found (Debian: apt-get install xtb)" >&2; exit 2; }

echo "machine: $(nproc) processors, $(uname -sr); load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "xtb: $xtb ($("$xtb" --version 2>/dev/null | grep -o 'xtb version [^ ]*' | head -1))"
echo "preview: $preview"
echo

/usr/bin/python3 - "$preview" "$xtb" "$runs" "$repo/examples" "$mode" <<'PY'
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

preview, xtb, runs, examples, mode = (sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4],
                                      sys.argv[5])
def timed(argv, cwd, env=None, log=os.devnull):
    """Wall and CPU seconds (the process and the children it waited for) of one run."""
    with open(log, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(argv, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{argv[0]} failed with status {child.returncode}")
    return wall, usage.ru_utime + usage.ru_stime




def examples_bench():
    """The examples, one by one."""
    # name, kintrel-preview's arguments, rounds as a share of --runs
    cases = [
        ("SN2 Cl- + CH3Br, 2 bonds, 9 points",
         [f"{examples}/sn2_reactant.gjf", "2-1=1.8", "2-3=3.35", "--steps", "8"], 1),
        ("SN2 in water (ALPB), 9 points",
         [f"{examples}/sn2_reactant.gjf", "2-1=1.8", "2-3=3.35", "--steps", "8", "--solvent",
          "water"], 1),
        ("H2O2 dihedral + bond, 11 points",
         [f"{examples}/hydrogen_peroxide.gjf", "1-2-3-4=-60", "2-3=1.48"], 1),
        ("H2O2 dihedral across 180, 10 points",
         [f"{examples}/hydrogen_peroxide.gjf", "1-2-3-4=-112.5", "--steps", "9"], 1),
        ("sn2_ts.xyz, 27 atoms, 2 bonds, 16 points",
         [f"{examples}/sn2_ts.xyz", "1-2=1.85", "2-3=3.2", "--steps", "15", "--charge", "-1"], 3),
    ]

    work = tempfile.mkdtemp(prefix="vorm-preview-bench-")
    try:
        print("| example | xtb by hand: wall / CPU (s) | kintrel-preview: wall / CPU (s) "
              "| overhead: wall / CPU (ms) | overhead / xtb's wall | a script doing it by hand: "
              "wall / CPU (s) |")
        print("|---|---|---|---|---|---|")
        stand_ins = []
        for name, args, share in cases:
            keep = os.path.join(work, "keep")
            shutil.rmtree(keep, ignore_errors=True)
            subprocess.run([preview, *args, "--xtb", xtb, "--keep", keep], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The command line the preview gave xtb, as its own log reports it is not kept; the
            # runner's is fixed: the files, --opt, --input, --verbose, the method, the solvent.
            command = [xtb, "structure.xyz", "--opt", "--input", "scan.inp", "--verbose", "--gfn", "2"]
            if "--solvent" in args:
                command += ["--alpb", args[args.index("--solvent") + 1]]
            env = {"OMP_NUM_THREADS": "1", "OPENBLAS_NUM_THREADS": "1", "MKL_NUM_THREADS": "1",
                   "PATH": os.environ.get("PATH", "")}
            rounds = max(3, runs // share)
            script = os.path.join(work, "by-hand.sh")
            with open(script, "w") as out:
                out.write("#!/bin/sh\nd=$(mktemp -d)\n"
                          f"cp {keep}/structure.xyz {keep}/scan.inp \"$d\"\n"
                          "cd \"$d\" && env -i OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 "
                          f"MKL_NUM_THREADS=1 PATH=\"$PATH\" {' '.join(command)} >xtb.log 2>&1\n"
                          "status=$?\ncd / && rm -rf \"$d\"\nexit $status\n")
            os.chmod(script, 0o755)
            by_hand, ours, scripted = [], [], []
            for round_ in range(rounds + 1):
                fresh = os.path.join(work, f"run{round_}")
                os.mkdir(fresh)
                for f in ("structure.xyz", "scan.inp"):
                    shutil.copy(os.path.join(keep, f), fresh)
                runs_ = [lambda: timed(command, fresh, env, os.path.join(fresh, "xtb.log")),
                         lambda: timed([preview, *args], work),
                         lambda: timed([script], work)]
                # A different order each round, so that no command always follows another.
                order = [(round_ + k) % 3 for k in range(3)]
                results = [None] * 3
                for k in order:
                    results[k] = runs_[k]()
                shutil.rmtree(fresh)
                if round_ == 0:
                    continue  # warm-up
                by_hand.append(results[0])
                ours.append(results[1])
                scripted.append(results[2])
            xw = statistics.median(w for w, _ in by_hand)
            xc = statistics.median(c for _, c in by_hand)
            pw = statistics.median(w for w, _ in ours)
            pc = statistics.median(c for _, c in ours)
            sw = statistics.median(w for w, _ in scripted)
            sc = statistics.median(c for _, c in scripted)
            print(f"| {name} ({rounds} rounds) | {xw:.3f} / {xc:.3f} | {pw:.3f} / {pc:.3f} "
                  f"| {1000 * (pw - xw):+.1f} / {1000 * (pc - xc):+.1f} | {100 * (pw - xw) / xw:+.1f} % "
                  f"| {sw:.3f} / {sc:.3f} |", flush=True)
            stand_ins.append((name, args, keep + "-" + str(len(stand_ins))))
            shutil.copytree(keep, stand_ins[-1][2])

        # The preview's own cost: xtb replaced by a script that copies what xtb wrote.
        print()
        print("| example | kintrel-preview with a stand-in that copies xtb's files: wall / CPU (ms) "
              "| the stand-in alone: wall / CPU (ms) |")
        print("|---|---|---|")
        for name, args, kept in stand_ins:
            stand_in = os.path.join(work, "copy-xtb")
            with open(stand_in, "w") as script:
                script.write(f"#!/bin/sh\ncp {kept}/xtbscan.log xtbscan.log\ncat {kept}/xtb.log\n")
            os.chmod(stand_in, 0o755)
            ours, alone = [], []
            for round_ in range(runs + 1):
                scratch = os.path.join(work, "scratch")
                os.mkdir(scratch)
                pair = [lambda: timed([preview, *args, "--xtb", stand_in], work),
                        lambda: timed([stand_in], scratch, log=os.path.join(scratch, "xtb.log"))]
                results = [run() for run in pair]
                shutil.rmtree(scratch)
                if round_:
                    ours.append(results[0])
                    alone.append(results[1])
            print(f"| {name} | {1000 * statistics.median(w for w, _ in ours):.1f} / "
                  f"{1000 * statistics.median(c for _, c in ours):.1f} | "
                  f"{1000 * statistics.median(w for w, _ in alone):.1f} / "
                  f"{1000 * statistics.median(c for _, c in alone):.1f} |", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def grid_bench():
    """The 11 x 11 grid."""
    grid = [f"{examples}/sn2_reactant.gjf", "2-1=1.8", "--grid", "2-3=3.35", "--steps", "10",
            "--grid-steps", "10", "--threads", "1"]
    points = 11 * 11
    command = [xtb, "structure.xyz", "--opt", "--input", "scan.inp", "--verbose", "--gfn", "2"]
    env = {"OMP_NUM_THREADS": "1", "OPENBLAS_NUM_THREADS": "1", "MKL_NUM_THREADS": "1",
           "PATH": os.environ.get("PATH", "")}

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

        def own(argv):
            """Wall and CPU seconds as timed() gives them, and the CPU seconds of the process
            itself (all its threads, none of its children), read before it is reaped."""
            with open(os.devnull, "wb") as out:
                start = time.perf_counter()
                child = subprocess.Popen(argv, cwd=work, stdout=out, stderr=subprocess.STDOUT)
                os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOWAIT)
                wall = time.perf_counter() - start
                with open(f"/proc/{child.pid}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                itself = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
                _, status, usage = os.wait4(child.pid, 0)
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit(f"{argv[0]} failed")
            return wall, usage.ru_utime + usage.ru_stime, itself

        commands = [lambda: own([preview, *grid, "--jobs", "1"]),
                    lambda: own([preview, *grid, "--jobs", "2"]),
                    lambda: by_hand() + (0.0,)]
        results = [[], [], []]
        for round_ in range(runs + 1):
            got = [None] * 3
            for k in [(round_ + k) % 3 for k in range(3)]:
                got[k] = commands[k]()
            if round_:  # the first round warms up
                for k in range(3):
                    results[k].append(got[k])
        wall = [statistics.median(r[0] for r in rs) for rs in results]
        cpu = [statistics.median(r[1] for r in rs) for rs in results]
        itself = [statistics.median(r[2] for r in rs) for rs in results[:2]]
        one, two, hand = wall
        print(f"| {runs} rounds | --jobs 1: wall / CPU (s) | --jobs 2: wall / CPU (s) | speed-up "
              "| xtb by hand, one run after another: wall / CPU (s) | overhead of --jobs 1 "
              "(wall): total (ms), over xtb's |")
        print("|---|---|---|---|---|---|")
        print(f"| 11 x 11 SN2 grid | {one:.3f} / {cpu[0]:.3f} | {two:.3f} / {cpu[1]:.3f} "
              f"| {one / two:.2f} | {hand:.3f} / {cpu[2]:.3f} | {1000 * (one - hand):+.1f}, "
              f"{100 * (one - hand) / hand:+.1f} % |")
        print()
        print("each round's speed-up: " +
              ", ".join(f"{a[0] / b[0]:.2f}" for a, b in zip(results[0], results[1])))
        print("each round's wall overhead / xtb's: " +
              ", ".join(f"{100 * (a[0] - h[0]) / h[0]:+.1f} %" for a, h in zip(results[0], results[2])))
        print()
        # The preview's own work, apart from xtb's: the CPU time of its process, over the
        # points, against xtb's CPU time per point (the column's points included in neither).
        print("| kintrel-preview's own CPU (s, all its threads, not xtb) | per point (ms) "
              "| xtb's CPU per point by hand (ms) | own / xtb's |")
        print("|---|---|---|---|")
        for name, mine in zip(("--jobs 1", "--jobs 2"), itself):
            print(f"| {name}: {mine:.3f} | {1000 * mine / points:.3f} "
                  f"| {1000 * cpu[2] / points:.2f} | {100 * mine / cpu[2]:.2f} % |")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if mode == "grid":
    grid_bench()
else:
    examples_bench()
PY
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
