"""Shared fixtures: the test data, the console programs and a runner for them."""

import os
import pathlib
import shutil
import subprocess

import pytest

DATA = pathlib.Path(os.environ.get("TEST_DATA_DIR", pathlib.Path(__file__).parents[1] / "data"))
EXAMPLES = pathlib.Path(__file__).parents[2] / "examples"


def program(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} is not set (CTest sets it)")
    return path


class Console:
    """Runs Conturon or Contura in a folder of its own on a copy of a contour."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)

    def run(self, contour, mode="default", fb="auto", alpha="2", error="0.0001", labels=None,
            name=None):
        name = name or pathlib.Path(contour).stem
        target = self.folder / f"{name}.f0_ascii"
        if pathlib.Path(contour) != target:
            shutil.copyfile(contour, target)
        exe = program("PITCHWRIGHT_CONTURA" if mode == "contura" else "PITCHWRIGHT_CONTURON")
        argv = [exe] + (["--refined"] if mode == "refined" else [])
        argv += [target.name, "0", "4", error, fb, alpha]
        if labels is not None:
            argv.append(labels)
        done = subprocess.run(argv, cwd=self.folder, capture_output=True, text=True, timeout=100)
        pac = self.folder / f"{name}.PAC"
        return done, (pac.read_text() if pac.exists() else None)


@pytest.fixture
def console(tmp_path):
    return Console(tmp_path)
