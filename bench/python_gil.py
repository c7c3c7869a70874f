#!/usr/bin/python3
"""How much of a Python thread's speed is left to it while vorm reads a Gaussian output in
another thread.

The output (about 100 MB by default) is generated in a temporary directory from
examples/sn2_scan.log: its nine scan points, each two optimisation steps, repeated with
their scan points numbered on, and read back once to check that it is a valid output (normal
termination, every point found). A thread counts in a Python loop, alone (the main thread
sleeps) and while the main thread reads the output again and again; the two alternate for
--rounds rounds, and the medians of the counting rates are compared. Reading releases the GIL,
so the counter should keep most of its rate (the goal is 80 %); a read that held the GIL would
stop it for the whole read. As a yardstick for what the machine leaves to two threads at once,
the counter also runs while the main thread hashes the file's bytes with hashlib.sha256, which
releases the GIL as well, and beside another process that counts (no GIL shared at all): what
the machine itself leaves to a thread when a second one runs. On a loaded machine, or on
virtual cores that share a physical one, all three fall alike.

    PYTHONPATH=build/release/python bench/python_gil.py [--size-mb 100] [--rounds 5]
"""

import argparse
import hashlib
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import vorm

EXAMPLE = pathlib.Path(__file__).resolve().parent.parent / "examples" / "sn2_scan.log"
POINTS = 9  # scan points of the example


def generate(path, size_mb):
    """The example's scan points repeated until the file holds about size_mb megabytes; the
    summary of the scan, which would name only nine points, is left out. Returns the number of
    scan points written."""
    lines = EXAMPLE.read_text().splitlines(keepends=True)
    first = next(i for i, line in enumerate(lines) if "Input orientation:" in line)
    summary = next(i for i, line in enumerate(lines) if line.startswith(" Summary of Optimized"))
    end = next(i for i, line in enumerate(lines) if line.startswith(" (Enter /opt/g16/l9999.exe)"))
    head, body, tail = "".join(lines[:first]), "".join(lines[first:summary]), "".join(lines[end:])
    repeats = max(1, round(size_mb * 1e6 / len(body)))
    total = repeats * POINTS
    step = re.compile(r"on scan point +(\d+) out of +\d+")
    with open(path, "w") as out:
        out.write(head)
        for r in range(repeats):
            out.write(step.sub(
                lambda m: f"on scan point {int(m.group(1)) + r * POINTS:5d} out of {total:5d}", body))
        out.write(tail)
    return total


class Counter:
    """A thread counting in a Python loop until told to stop."""

    def __init__(self):
        self.stop = threading.Event()
        self.started = threading.Event()
        self.count = 0
        self.seconds = 0.0
        self.thread = threading.Thread(target=self.run)

    def run(self):
        n = 0
        stop = self.stop
        self.started.set()
        start = time.perf_counter()
        while not stop.is_set():
            n += 1
        self.seconds = time.perf_counter() - start
        self.count = n

    def __enter__(self):
        self.thread.start()
        self.started.wait()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()

    @property
    def rate(self):
        return self.count / self.seconds


def counting_alone(seconds):
    with Counter() as counter:
        time.sleep(seconds)
    return counter.rate


def counting_beside_a_process(seconds):
    busy = subprocess.Popen([sys.executable, "-c", f"""import time
end = time.perf_counter() + {seconds + 0.5}
while time.perf_counter() < end:
    pass"""])
    time.sleep(0.2)  # the process under way
    rate = counting_alone(seconds)
    busy.wait()
    return rate


def counting_while(work, repeats):
    times = []
    with Counter() as counter:
        for _ in range(repeats):
            start = time.perf_counter()
            work()
            times.append(time.perf_counter() - start)
    return counter.rate, times


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--size-mb", type=float, default=100)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--reads", type=int, default=3, help="reads per round")
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="vorm-gil.") as directory:
        path = pathlib.Path(directory) / "long_scan.log"
        points = generate(path, options.size_mb)
        output = vorm.read_gaussian_output(path)  # also brings the file into the page cache
        if not output.normal_termination or len(output.scan_points) != points:
            sys.exit(f"the generated output is not valid: {len(output.scan_points)} of {points} "
                     "scan points read")
        print(f"output: {os.path.getsize(path) / 1e6:.1f} MB, {points} scan points, "
              f"{len(output)} geometries")

        data = path.read_bytes()
        alone, during, hashing, beside, read_times = [], [], [], [], []
        for _ in range(options.rounds):
            rate, times = counting_while(lambda: vorm.read_gaussian_output(path), options.reads)
            during.append(rate)
            read_times.extend(times)
            # As long as the reads took, so that the rates are over the same span.
            alone.append(counting_alone(sum(times)))
            hashing.append(counting_while(lambda: hashlib.sha256(data), options.reads)[0])
            beside.append(counting_beside_a_process(sum(times)))

    alone_rate, during_rate = statistics.median(alone), statistics.median(during)
    hashing_rate, beside_rate = statistics.median(hashing), statistics.median(beside)
    print(f"one read: median {statistics.median(read_times):.3f} s "
          f"(min {min(read_times):.3f}, max {max(read_times):.3f}) over {len(read_times)} reads")
    print(f"counting alone:         {alone_rate / 1e6:.2f} M/s "
          f"(rounds: {', '.join(f'{r / 1e6:.2f}' for r in alone)})")
    print(f"counting while reading: {during_rate / 1e6:.2f} M/s "
          f"(rounds: {', '.join(f'{r / 1e6:.2f}' for r in during)})")
    print(f"counting while hashing: {hashing_rate / 1e6:.2f} M/s "
          f"(rounds: {', '.join(f'{r / 1e6:.2f}' for r in hashing)})")
    print(f"counting beside a busy process: {beside_rate / 1e6:.2f} M/s "
          f"(rounds: {', '.join(f'{r / 1e6:.2f}' for r in beside)})")
    print(f"rate kept while reading: {100 * during_rate / alone_rate:.0f} % (goal: at least 80 %); "
          f"while hashing: {100 * hashing_rate / alone_rate:.0f} %; beside a busy process: "
          f"{100 * beside_rate / alone_rate:.0f} %")


if __name__ == "__main__":
    main()
