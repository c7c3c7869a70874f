"""Shared fixtures of the Python package tests.

The package under test is whatever `import vorm` finds: the build tree's (PYTHONPATH, as CTest
runs them), an installed one, or one installed with pip. VORM_KINTREL names the kintrel binary
whose output the scan tests compare with; VORM_SOURCE_DIR the source tree (else found from
this file's place in it).
"""

import os
import pathlib
import subprocess

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("VORM_SOURCE_DIR") or pathlib.Path(__file__).parents[2])
FIXTURES = SOURCE_DIR / "tests" / "fixtures"
EXAMPLES = SOURCE_DIR / "examples"


@pytest.fixture
def kintrel():
    """Runs the kintrel binary on arguments; returns (exit status, stdout, stderr)."""
    binary = os.environ.get("VORM_KINTREL")
    if not binary:
        pytest.skip("VORM_KINTREL does not name a kintrel binary")

    def run(*args, cwd=None):
        done = subprocess.run(
            [binary, *map(str, args)], capture_output=True, text=True, cwd=cwd, check=False
        )
        return done.returncode, done.stdout, done.stderr

    return run


@pytest.fixture
def kintrel_profile():
    """The kintrel-profile binary installed or built beside VORM_KINTREL's kintrel."""
    binary = os.environ.get("VORM_KINTREL")
    if not binary:
        pytest.skip("VORM_KINTREL does not name a kintrel binary")
    return pathlib.Path(binary).with_name("kintrel-profile")


@pytest.fixture
def kintrel_preview():
    """The kintrel-preview binary installed or built beside VORM_KINTREL's kintrel."""
    binary = os.environ.get("VORM_KINTREL")
    if not binary:
        pytest.skip("VORM_KINTREL does not name a kintrel binary")
    return pathlib.Path(binary).with_name("kintrel-preview")


def write(path, text):
    """Writes text to path (a pathlib.Path) and returns the path."""
    path.write_text(text)
    return path
