"""Builds the compiled module vorm._vorm with CMake for the interpreter that runs this (what
`pip install .` calls); the Python files come from python/vorm/."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
# Everything setuptools and CMake write stays under build/pip, beside the CMake presets' trees.
BUILD_BASE = pathlib.Path("build") / "pip"


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(vorm VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    """Configures the project with only the Python package on and builds that target."""

    def build_extension(self, ext):
        build_dir = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DVORM_BUILD_TESTS=OFF", "-DVORM_BUILD_BENCH=OFF", "-DVORM_BUILD_FUZZ=OFF",
            "-DVORM_BUILD_PYTHON=ON",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        if shutil.which("ninja") and not (build_dir / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        build = ["cmake", "--build", str(build_dir), "--target", "vorm_python"]
        if "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
            build += ["--parallel", str(os.cpu_count() or 1)]
        subprocess.run(build, check=True)
        built = sorted((build_dir / "python" / "vorm").glob("_vorm*"))
        built = [path for path in built if path.suffix in (".so", ".pyd")]
        if len(built) != 1:
            raise RuntimeError(f"expected one compiled module in {build_dir}, found {built}")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


(ROOT / BUILD_BASE).mkdir(parents=True, exist_ok=True)
setup(
    version=project_version(),
    ext_modules=[Extension("vorm._vorm", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": str(BUILD_BASE)}, "egg_info": {"egg_base": str(BUILD_BASE)}},
)
