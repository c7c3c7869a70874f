"""The package as shipped: its names, its version, and stubs that say what the compiled module
holds (names, parameters and docstrings), so that editors complete and explain the real API."""

import ast
import pathlib
import re

import pytest
from conftest import SOURCE_DIR

import vorm
import vorm._vorm as compiled

PACKAGE_DIR = pathlib.Path(vorm.__file__).parent
STUB = PACKAGE_DIR / "_vorm.pyi"


def test_public_names_and_error_type():
    public = {name for name in dir(compiled) if not name.startswith("_")} | {"__version__"}
    assert set(vorm.__all__) == public | {"to_ase", "from_ase", "XyzTrajectory"}
    for name in vorm.__all__:
        assert getattr(vorm, name) is not None
    assert issubclass(vorm.Error, ValueError)
    assert vorm.Error.__module__ == "vorm"
    assert vorm.GaussianInput.__module__ == "vorm"


def test_version_is_the_projects():
    cmake = (SOURCE_DIR / "CMakeLists.txt").read_text()
    assert vorm.__version__ == re.search(r"project\(vorm VERSION ([0-9.]+)", cmake).group(1)


def test_stubs_and_marker_ship_beside_the_module():
    assert STUB.is_file()
    assert (PACKAGE_DIR / "py.typed").is_file()


def stub_tree():
    return ast.parse(STUB.read_text())


def signature_parameters(doc):
    """Parameter names of a pybind11 signature line "f(a: T, b: U = x) -> R"."""
    line = doc.split("\n", 1)[0]
    inside = line[line.index("(") + 1 : line.rindex(")")]
    names, depth, current = [], 0, ""
    for char in inside + ",":
        if char in "[(":
            depth += 1
        elif char in "])":
            depth -= 1
        if char == "," and depth == 0:
            if current.strip():
                names.append(current.split(":")[0].strip())
            current = ""
        else:
            current += char
    return [name for name in names if name not in ("self", "*")]


def runtime_doc(doc):
    """A pybind11 docstring without the signature line it starts with."""
    return doc.split("\n\n", 1)[1].rstrip("\n") if "\n\n" in doc else ""


def stub_parameters(function):
    arguments = function.args
    names = [a.arg for a in arguments.posonlyargs + arguments.args + arguments.kwonlyargs]
    return [name for name in names if name != "self"]


def is_property(function):
    return any(
        (isinstance(d, ast.Name) and d.id == "property") or isinstance(d, ast.Attribute)
        for d in function.decorator_list
    )


def compare_function(function, runtime, where):
    assert runtime is not None, f"{where} is in the stub only"
    doc = ast.get_docstring(function)
    if doc is not None:
        assert runtime_doc(runtime.__doc__) == doc, where
    assert signature_parameters(runtime.__doc__) == stub_parameters(function), where


def test_stub_matches_the_compiled_module():
    tree = stub_tree()
    assert ast.get_docstring(tree) == compiled.__doc__
    seen = set()
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            seen.add(node.name)
            compare_function(node, getattr(compiled, node.name, None), node.name)
        elif isinstance(node, ast.ClassDef):
            seen.add(node.name)
            cls = getattr(compiled, node.name, None)
            assert cls is not None, f"class {node.name} is in the stub only"
            assert ast.get_docstring(node) == cls.__doc__, node.name
            if node.name == "Error":
                continue
            members = set()
            for item in node.body:
                if not isinstance(item, ast.FunctionDef) or item.name in members:
                    continue
                members.add(item.name)
                where = f"{node.name}.{item.name}"
                if is_property(item):
                    attribute = cls.__dict__.get(item.name)
                    assert isinstance(attribute, property), f"{where} is no property"
                    assert attribute.__doc__ == ast.get_docstring(item), where
                else:
                    compare_function(item, getattr(cls, item.name, None), where)
            public = {name for name in cls.__dict__ if not name.startswith("_")}
            assert public <= members, f"{node.name} has {public - members} without stubs"
        elif isinstance(node, ast.AnnAssign):
            seen.add(node.target.id)
    public = {name for name in dir(compiled) if not name.startswith("_")} | {"__version__"}
    assert public <= seen, f"no stubs for {public - seen}"


@pytest.mark.parametrize("name", ["to_ase", "from_ase", "read_xyz", "GaussianInput"])
def test_every_public_name_has_a_docstring(name):
    assert getattr(vorm, name).__doc__
