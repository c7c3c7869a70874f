#!/usr/bin/env python3
"""Runs the examples of the documentation pages and checks the output they show.

    docs_examples.py --source SRC --bin DIR [--python PY --python-path DIR]
                     [--cc CC --cxx CXX --cflags FLAGS --libs FLAGS] PAGE...

What a page marks as an example, and how it runs:

- A ```sh block: each line that starts with build/release/bin/kintrel or
  build/release/bin/kintrel-profile runs that program of DIR with the line's arguments; other
  lines (cmake, pip, ...) are not run. A line that calls kintrel without that path fails: the
  pages build with the release preset and call the program where it puts it.
- A ```python block runs with PY and PYTHONPATH=DIR (skipped without --python-path).
- A ```c or ```cpp block is a whole program, compiled with CC or CXX, FLAGS and the library
  (skipped without --cc and --cxx), then run.
- A ```text block right after one of those (only blank lines between) is the output shown:
  the standard output must equal it line for line, blank lines included; only blanks at the
  end of a line are not compared, since a page cannot keep them (kintrel pads the last column
  of its table). Without such a block the output is not compared; the example must still
  succeed.
- An example that runs xtb (a kintrel-preview call other than --help or --version, a
  Python block calling preview_scan, a C++ program calling run_xtb_scan) is skipped where xtb is not on PATH, and its output is
  compared with numbers read as numbers: a number may differ from the one shown by five
  units of its last decimal (at least 1e-6), since xtb's last digits depend on the
  machine's linear algebra; every other word must be the same.

Each page runs in a temporary directory of its own holding a copy of SRC/examples, as if from
the repository root, so the files examples write stay there and later examples of the page
read the files earlier ones wrote. Every failure names the page, the line of its block and
what went wrong. Exit status: 0 when every example passed, 1 when one failed, 77 when every
example of the pages was skipped.
"""

import argparse
import difflib
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

PROGRAM_PREFIX = "build/release/bin/"
PROGRAMS = ("kintrel", "kintrel-profile", "kintrel-preview")
RUN_LANGUAGES = {"sh", "python", "c", "cpp"}
TIMEOUT_SECONDS = 120
SKIPPED = 77


class Block:
    def __init__(self, language, line, lines):
        self.language = language
        self.line = line  # 1-based line of the opening fence
        self.lines = lines
        self.shown = None  # the ```text block after it, when there is one


def read_blocks(text):
    """The fenced blocks of a page, each runnable one with the output block after it."""
    blocks = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        if not lines[i].startswith("```"):
            i += 1
            continue
        language = lines[i][3:].strip()
        start = i + 1
        end = start
        while end < len(lines) and lines[end] != "```":
            end += 1
        if end == len(lines):
            raise ValueError(f"line {i + 1}: the ```{language} block is never closed")
        blocks.append(Block(language, i + 1, lines[start:end]))
        i = end + 1
        # An output block belongs to the block before it when only blank lines lie between.
        if language in RUN_LANGUAGES:
            j = i
            while j < len(lines) and lines[j].strip() == "":
                j += 1
            if j < len(lines) and lines[j] == "```text":
                close = j + 1
                while close < len(lines) and lines[close] != "```":
                    close += 1
                blocks[-1].shown = (j + 1, lines[j + 1 : close])
    return blocks


def needs_xtb(block):
    """Whether the example runs xtb."""
    if block.language == "python":
        return any("preview_scan(" in line for line in block.lines)
    if block.language in ("c", "cpp"):
        return any("xtb_scan(" in line for line in block.lines)
    if block.language != "sh":
        return False
    return any(
        program == "kintrel-preview" and not {"--help", "-h", "--version"} & set(arguments)
        for program, arguments, _ in commands(block)
    )


def same_word(shown, printed):
    """Two words of an output: equal, or numbers within five units of the shown one's last
    decimal (at least 1e-6)."""
    if shown == printed:
        return True
    try:
        a, b = float(shown), float(printed)
    except ValueError:
        return False
    decimals = len(shown.split(".", 1)[1]) if "." in shown else 0
    if decimals != (len(printed.split(".", 1)[1]) if "." in printed else 0):
        return False
    return abs(a - b) <= max(5 * 10.0**-decimals, 1e-6)


def same_lines(expected, got, loose):
    if not loose:
        return expected == got
    if len(expected) != len(got):
        return False
    for shown, printed in zip(expected, got):
        shown_words, printed_words = shown.split(), printed.split()
        if len(shown_words) != len(printed_words):
            return False
        if not all(same_word(a, b) for a, b in zip(shown_words, printed_words)):
            return False
    return True


def commands(block):
    """The program calls of a ```sh block as (program, arguments, line text)."""
    calls = []
    for text in block.lines:
        line = text.strip()
        if line.startswith(PROGRAM_PREFIX):
            words = shlex.split(line[len(PROGRAM_PREFIX) :])
            if words[0] not in PROGRAMS:
                raise ValueError(f"{line!r} calls no program the build makes")
            calls.append((words[0], words[1:], line))
        elif line.split(" ", 1)[0] in PROGRAMS:
            program = line.split(" ", 1)[0]
            raise ValueError(f"{line!r} does not call the program as {PROGRAM_PREFIX}{program}")
    return calls


class Page:
    def __init__(self, path, label, options):
        self.path = path
        self.label = label
        self.options = options
        self.ran = 0  # commands, Python blocks and programs that ran
        self.compared = 0  # outputs compared with what the page shows
        self.skipped = []
        self.failures = []

    def fail(self, block, message):
        self.failures.append(f"{self.label}:{block.line} (```{block.language} block): {message}")

    def check_output(self, block, printed):
        if block.shown is None:
            return
        line, shown = block.shown
        self.compared += 1
        # The shown lines end with the line end the last one has in a file.
        expected = [text.rstrip(" \t") for text in shown] + [""]
        got = [text.rstrip(" \t") for text in printed.split("\n")]
        if not same_lines(expected, got, needs_xtb(block)):
            diff = "\n".join(
                difflib.unified_diff(
                    expected, got, f"{self.label}:{line} (shown)", "printed", lineterm=""
                )
            )
            self.fail(block, f"the output differs from the ```text block at line {line}:\n{diff}")

    def run(self, block, argv, work, env=None, what=None):
        """Runs argv; returns its standard output, or None after recording the failure."""
        try:
            done = subprocess.run(
                argv,
                cwd=work,
                env=env,
                stdin=subprocess.DEVNULL,
                capture_output=True,
                timeout=TIMEOUT_SECONDS,
            )
        except subprocess.TimeoutExpired:
            self.fail(block, f"{what or argv[0]} did not finish in {TIMEOUT_SECONDS} s")
            return None
        if done.returncode != 0:
            self.fail(
                block,
                f"{what or shlex.join(argv)} exited with status {done.returncode}\n"
                + done.stderr.decode(errors="replace"),
            )
            return None
        return done.stdout.decode(errors="replace")

    def run_sh(self, block, work):
        calls = commands(block)
        if not calls:
            return
        printed = ""
        for program, arguments, line in calls:
            argv = [os.path.join(self.options.bin, program)] + arguments
            out = self.run(block, argv, work, what=f"`{line}`")
            if out is None:
                return
            printed += out
            self.ran += 1
        self.check_output(block, printed)

    def run_python(self, block, work):
        if not self.options.python_path:
            self.skipped.append(f"{self.label}:{block.line} (Python package not built)")
            return
        script = os.path.join(work, f"example_line{block.line}.py")
        with open(script, "w", encoding="utf-8") as out:
            out.write("\n".join(block.lines) + "\n")
        env = dict(os.environ, PYTHONPATH=self.options.python_path)
        printed = self.run(block, [self.options.python, script], work, env, "the Python block")
        if printed is not None:
            self.ran += 1
            self.check_output(block, printed)

    def run_program(self, block, work):
        options = self.options
        if not (options.cc and options.cxx):
            self.skipped.append(f"{self.label}:{block.line} (no compiler given)")
            return
        c = block.language == "c"
        source = os.path.join(work, f"example_line{block.line}.{'c' if c else 'cpp'}")
        binary = os.path.join(work, f"example_line{block.line}")
        with open(source, "w", encoding="utf-8") as out:
            out.write("\n".join(block.lines) + "\n")
        compiler = [options.cc, "-std=c99"] if c else [options.cxx, "-std=c++17"]
        build = (
            compiler
            + ["-Wall", "-Wextra", "-Wpedantic", "-Werror"]
            + shlex.split(options.cflags)
            + [source]
            + shlex.split(options.libs)
            + ["-o", binary]
        )
        if self.run(block, build, work, what="compiling it") is None:
            return
        printed = self.run(block, [binary], work, what="the program")
        if printed is not None:
            self.ran += 1
            self.check_output(block, printed)

    def run_all(self):
        with open(self.path, encoding="utf-8") as f:
            text = f.read()
        try:
            blocks = [b for b in read_blocks(text) if b.language in RUN_LANGUAGES]
        except ValueError as error:
            self.failures.append(f"{self.label}: {error}")
            return
        work = tempfile.mkdtemp(prefix="vorm-docs-")
        try:
            examples = os.path.join(self.options.source, "examples")
            shutil.copytree(examples, os.path.join(work, "examples"))
            found = 0
            for block in blocks:
                try:
                    if needs_xtb(block) and shutil.which("xtb") is None:
                        found += 1
                        self.skipped.append(f"{self.label}:{block.line} (xtb not installed)")
                        continue
                    if block.language == "sh":
                        if commands(block):
                            found += 1
                        self.run_sh(block, work)
                    elif block.language == "python":
                        found += 1
                        self.run_python(block, work)
                    else:
                        found += 1
                        self.run_program(block, work)
                except ValueError as error:
                    self.fail(block, str(error))
            # A page listed here shows examples; finding none means their marks were lost.
            if found == 0 and not self.failures:
                self.failures.append(
                    f"{self.label}: no examples found (```sh lines calling "
                    f"{PROGRAM_PREFIX}..., ```python, ```c or ```cpp blocks)"
                )
        finally:
            shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the repository root")
    parser.add_argument("--bin", required=True, help="directory of kintrel and kintrel-profile")
    parser.add_argument("--python", default=sys.executable)
    parser.add_argument("--python-path", help="directory holding the vorm package")
    parser.add_argument("--cc")
    parser.add_argument("--cxx")
    parser.add_argument("--cflags", default="")
    parser.add_argument("--libs", default="")
    parser.add_argument("pages", nargs="+", help="pages, relative to the repository root")
    options = parser.parse_args()
    options.bin = os.path.abspath(options.bin)
    if options.python_path:
        options.python_path = os.path.abspath(options.python_path)

    pages = []
    for name in options.pages:
        page = Page(os.path.join(options.source, name), name, options)
        page.run_all()
        pages.append(page)
        skipped = f", {len(page.skipped)} skipped" if page.skipped else ""
        print(f"{name}: {page.ran} examples ran, {page.compared} outputs compared{skipped}")
        for skipped in page.skipped:
            print(f"  skipped: {skipped}")
    failures = [failure for page in pages for failure in page.failures]
    sys.stdout.flush()
    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    if failures:
        return 1
    if sum(page.ran for page in pages) == 0:
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
