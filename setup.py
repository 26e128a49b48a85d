"""Builds the extension of the Python module lvrutl with this repository's CMake build (the
library, linked into the extension's folder beside it, and the extension, which finds it there
by its run path) and puts the package folder that CMake makes into the wheel. The version is the
CMake project's. CMAKE_ARGS (split as a shell would) adds options to the CMake configuration,
e.g. CMAKE_ARGS=-DLVRUTL_WERROR=ON."""

import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(LVRUTLCommon VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(build),
                     "-DCMAKE_BUILD_TYPE=Release",
                     "-DLVRUTL_BUILD_PYTHON=ON", "-DLVRUTL_BUILD_TESTS=OFF",
                     "-DLVRUTL_BUILD_TOOLS=OFF", "-DLVRUTL_INSTALL=OFF",
                     f"-DPython_EXECUTABLE={sys.executable}"]
        if shutil.which("ninja") and not (build / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        configure += shlex.split(os.environ.get("CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "_lvrutl"], check=True)
        # The extension and the library beside it; the Python files come from python/lvrutl.
        package = build / "python" / "lvrutl"
        target = Path(self.get_ext_fullpath(ext.name)).parent
        target.mkdir(parents=True, exist_ok=True)
        for built in package.iterdir():
            if built.suffix != ".py" and (built.name.startswith("_lvrutl") or ".so" in built.name):
                shutil.copy2(built, target / built.name)


(ROOT / "build" / "python-wheel").mkdir(parents=True, exist_ok=True)
setup(
    version=project_version(),
    ext_modules=[Extension("lvrutl._lvrutl", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build/python-wheel"},
             "egg_info": {"egg_base": "build/python-wheel"}},
)
