"""Reading a large file leaves the GIL to other Python threads: a thread that counts keeps
counting while another reads. The counting thread notes the time every few hundred counts; a
read that holds the GIL leaves no note inside it. Notes are looked for only well inside the
read, away from the moments it starts and ends in Python, so that a loaded machine cannot make
a read that holds the GIL look as if it did not; one that lets go leaves many notes there."""

import gzip
import threading
import time

import pytest
from conftest import EXAMPLES

import vorm

# A read lasts at least a few tenths of a second; the margin at each end is a fifth of it.
MARGIN = 0.2


class Counter:
    """A thread counting in a loop, noting perf_counter() every 256 counts."""

    def __init__(self):
        self.notes = []
        self.running = threading.Event()
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.count, daemon=True)

    def count(self):
        n = 0
        self.running.set()
        while not self.stop.is_set():
            n += 1
            if n % 256 == 0:
                self.notes.append(time.perf_counter())

    def __enter__(self):
        self.thread.start()
        self.running.wait()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()

    def notes_inside(self, start, end):
        margin = (end - start) * MARGIN
        return sum(start + margin < t < end - margin for t in self.notes)


@pytest.fixture(scope="module")
def large_output(tmp_path_factory):
    """About 250 MB of Gaussian output, the example scan over and over, gzip-compressed as
    members of a few megabytes in all (a gzip file may be several compressed members)."""
    member = gzip.compress(EXAMPLES.joinpath("sn2_scan.log").read_bytes() * 100, compresslevel=1)
    path = tmp_path_factory.mktemp("large") / "scan.log.gz"
    path.write_bytes(member * 60)
    return path


@pytest.fixture(scope="module")
def large_xyz(tmp_path_factory):
    """About 50 MB of XYZ: ten frames of the example's atoms over and over, so that nearly all
    the time goes to reading, not to making Python objects of the frames."""
    atoms = EXAMPLES.joinpath("sn2_ts.xyz").read_text().splitlines(keepends=True)[2:] * 4000
    frame = f"{len(atoms)}\nlarge\n" + "".join(atoms)
    path = tmp_path_factory.mktemp("large") / "frames.xyz"
    path.write_text(frame * 10)
    return path


@pytest.mark.parametrize(
    "read",
    [
        pytest.param(lambda files: vorm.read_gaussian_output(files["output"]), id="output"),
        pytest.param(lambda files: vorm.read_xyz(files["xyz"]), id="xyz"),
    ],
)
def test_another_thread_counts_while_a_file_is_read(read, large_output, large_xyz):
    files = {"output": large_output, "xyz": large_xyz}
    with Counter() as counter:
        start = time.perf_counter()
        read(files)
        end = time.perf_counter()
    assert counter.notes_inside(start, end) > 0
