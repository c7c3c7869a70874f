"""Paths: every function that takes one takes str, bytes and os.PathLike, names that are no
UTF-8 included (os.listdir gives them as str with surrogate escapes), opens the file that
os.fsencode names, and raises OSError with errno, strerror and the path as given (bytes for
bytes) when the file cannot be used, as Python's own file functions do."""

import errno
import os
import pathlib

import pytest
from conftest import EXAMPLES

import vorm

# A Latin-1 name, which is no UTF-8: Python reads it from a directory as "caf\udce9".
ODD = b"caf\xe9"

FORMS = ["bytes", "str", "pathlib"]


def given(path, form):
    """The path (bytes) as a caller gives it."""
    if form == "bytes":
        return path
    if form == "str":
        return os.fsdecode(path)
    return pathlib.Path(os.fsdecode(path))


def as_filename(path, form):
    """The filename OSError gives for the path as given: os.fspath of it."""
    return os.fspath(given(path, form))


@pytest.mark.parametrize("form", FORMS)
def test_every_function_uses_the_file_its_name_gives(tmp_path, form):
    odd = os.fsencode(tmp_path) + b"/" + ODD

    def name(suffix):
        return given(odd + suffix, form)

    def plain(suffix):
        return tmp_path / ("plain" + suffix)

    def same_bytes(suffix):
        with open(odd + suffix.encode(), "rb") as handle:
            return handle.read() == plain(suffix).read_bytes()

    frames = vorm.read_xyz(EXAMPLES / "cluster.xyz")
    vorm.write_xyz(name(b".xyz"), frames)
    vorm.write_xyz(plain(".xyz"), frames)
    assert same_bytes(".xyz")
    assert [f.comment for f in vorm.read_xyz(name(b".xyz"))] == [f.comment for f in frames]

    job = vorm.GaussianInput.read(EXAMPLES / "ts.gjf")
    job.write(name(b".gjf"))
    job.write(plain(".gjf"))
    assert same_bytes(".gjf")
    assert vorm.GaussianInput.read(name(b".gjf")).to_string() == job.to_string()
    vorm.GaussianInput.write_all(name(b".com"), [job, job])
    vorm.GaussianInput.write_all(plain(".com"), [job, job])
    assert same_bytes(".com")
    assert len(vorm.GaussianInput.read_all(name(b".com"))) == 2

    log = (EXAMPLES / "sn2_scan.log").read_bytes()
    with open(odd + b".log", "wb") as handle:
        handle.write(log)
    assert vorm.read_gaussian_output(name(b".log")).energies.tolist() == (
        vorm.read_gaussian_output(EXAMPLES / "sn2_scan.log").energies.tolist()
    )

    for suffix, example in [(b".xyz", "cluster.xyz"), (b".gjf", "ts.gjf"), (b".log", "sn2_scan.log")]:
        block = vorm.gic_scan(name(suffix), ["1-2=3.3"])
        assert block.text == vorm.gic_scan(EXAMPLES / example, ["1-2=3.3"]).text
    block.preview(name(b"_scan.xyz"))
    block.preview(plain("_scan.xyz"))
    assert same_bytes("_scan.xyz")

    # Every file has the name asked for, not its UTF-8 spelling of the escapes.
    assert sorted(n for n in os.listdir(os.fsencode(tmp_path)) if n.startswith(ODD)) == [
        ODD + b".com", ODD + b".gjf", ODD + b".log", ODD + b".xyz", ODD + b"_scan.xyz",
    ]


def scan_of_water():
    return vorm.gic_scan(EXAMPLES / "four_atoms.xyz", ["1-2=1.4"])


# What is called on the path, and the kind of OSError for a file that does not exist
# ("missing"), a directory, or a file in a directory that does not exist ("nowhere").
FAILURES = [
    ("read_xyz", lambda p: vorm.read_xyz(p), "missing", FileNotFoundError),
    ("read_xyz", lambda p: vorm.read_xyz(p), "directory", IsADirectoryError),
    ("GaussianInput.read", lambda p: vorm.GaussianInput.read(p), "missing", FileNotFoundError),
    ("GaussianInput.read", lambda p: vorm.GaussianInput.read(p), "directory", IsADirectoryError),
    ("GaussianInput.read_all", lambda p: vorm.GaussianInput.read_all(p), "missing",
     FileNotFoundError),
    ("read_gaussian_output", lambda p: vorm.read_gaussian_output(p), "missing",
     FileNotFoundError),
    ("read_gaussian_output", lambda p: vorm.read_gaussian_output(p), "directory",
     IsADirectoryError),
    ("gic_scan", lambda p: vorm.gic_scan(p, ["1-2"]), "missing", FileNotFoundError),
    ("preview_scan", lambda p: vorm.preview_scan(p, "1-2=1.5", xtb="/bin/true"), "missing",
     FileNotFoundError),
    ("preview_scan", lambda p: vorm.preview_scan(p, "1-2=1.5", xtb="/bin/true"), "directory",
     IsADirectoryError),
    ("write_xyz", lambda p: vorm.write_xyz(p, []), "nowhere", FileNotFoundError),
    ("GaussianInput.write",
     lambda p: vorm.GaussianInput.read(EXAMPLES / "ts.gjf").write(p), "nowhere",
     FileNotFoundError),
    ("GaussianInput.write_all", lambda p: vorm.GaussianInput.write_all(p, []), "nowhere",
     FileNotFoundError),
    ("ScanBlock.preview", lambda p: scan_of_water().preview(p), "nowhere", FileNotFoundError),
]


@pytest.mark.parametrize("form", FORMS)
@pytest.mark.parametrize("what, call, where, kind", FAILURES,
                         ids=[f"{f[0]}-{f[2]}" for f in FAILURES])
def test_files_that_cannot_be_used_raise_os_errors_naming_the_path_as_given(
    tmp_path, form, what, call, where, kind
):
    base = os.fsencode(tmp_path)
    path = {
        "missing": base + b"/" + ODD + b".xyz",
        "directory": base,
        "nowhere": base + b"/" + ODD + b"/out.xyz",
    }[where]
    with pytest.raises(kind) as raised:
        call(given(path, form))
    code = {FileNotFoundError: errno.ENOENT, IsADirectoryError: errno.EISDIR}[kind]
    assert (raised.value.errno, raised.value.strerror) == (code, os.strerror(code))
    assert raised.value.filename == as_filename(path, form)
    assert type(raised.value.filename) is type(as_filename(path, form))
    assert not isinstance(raised.value, vorm.Error)


def test_unreadable_files_raise_permission_error(tmp_path):
    locked = tmp_path / "locked.xyz"
    locked.write_text("1\n\nH 0 0 0\n")
    locked.chmod(0)
    if os.access(locked, os.R_OK):  # root reads anything
        pytest.skip("the files of this user cannot be made unreadable")
    for call in (vorm.read_xyz, vorm.GaussianInput.read, vorm.read_gaussian_output,
                 lambda p: vorm.gic_scan(p, ["1-2"])):
        with pytest.raises(PermissionError) as raised:
            call(locked)
        assert raised.value.filename == str(locked)


# Every byte value twelve times over, NUL bytes included; and Latin-1 text, which is no UTF-8.
BINARY = bytes(range(256)) * 12
LATIN1 = b"\xfd\xe9P\x8a\xff\n" * 3
READERS = {
    "read_xyz": vorm.read_xyz,
    "read_gaussian_output": vorm.read_gaussian_output,
    "GaussianInput.read": vorm.GaussianInput.read,
    "gic_scan": lambda p: vorm.gic_scan(p, ["1-2"]),
    "preview_scan": lambda p: vorm.preview_scan(p, "1-2=1.0", xtb="/bin/true"),
}


@pytest.mark.parametrize(
    "reader, content, message",
    [
        ("read_xyz", BINARY, "Not a text file: {path} (a NUL byte in line 1)"),
        ("read_xyz", LATIN1, "Failed to parse any valid frames"),
        ("read_gaussian_output", BINARY, "Not a text file: {path} (a NUL byte in line 1)"),
        ("read_gaussian_output", LATIN1, "Not Gaussian output: {path}"),
        ("GaussianInput.read", BINARY,
         "GJF Parse Error: Not a text file: {path} (a NUL byte in line 1)"),
        ("gic_scan", BINARY, "Not a text file: {path} (a NUL byte in line 1)"),
        ("gic_scan", LATIN1, "Not an XYZ file: {path} (line 1: '\\xfd\\xe9P\\x8a\\xff')"),
        ("preview_scan", BINARY, "Not a text file: {path} (a NUL byte in line 1)"),
    ],
    ids=lambda value: "binary" if value is BINARY else "latin1" if value is LATIN1 else None,
)
def test_files_that_are_no_text_give_a_message(tmp_path, reader, content, message):
    """A binary file raised vorm.Error('') where the message quoted bytes that are no UTF-8."""
    path = tmp_path / "data.bin"
    path.write_bytes(content)
    with pytest.raises(vorm.Error) as raised:
        READERS[reader](path)
    assert str(raised.value) == message.format(path=path)


@pytest.mark.parametrize("reader", sorted(READERS))
def test_what_is_no_regular_file_is_refused_at_once(tmp_path, reader):
    """A FIFO nobody writes to blocked every reader for ever, and /dev/zero ran out of
    memory; both are files that cannot be used, refused before anything is read."""
    fifo = tmp_path / "fifo.log"
    os.mkfifo(fifo)
    for path in (fifo, "/dev/zero"):
        with pytest.raises(OSError) as raised:
            READERS[reader](path)
        assert raised.value.errno == errno.EINVAL
        assert raised.value.strerror == "Not a regular file"
        assert raised.value.filename == str(path)
