"""cmake --install puts the package where Debian's python3 finds it for the prefix."""

import os
import pathlib
import subprocess
import sys

import pytest

BUILD = os.environ.get("PITCHWRIGHT_BUILD_DIR")
VERSION = f"python{sys.version_info.major}.{sys.version_info.minor}"


@pytest.mark.parametrize("prefix,folder", [
    ("/usr", "lib/python3/dist-packages"),
    ("/usr/", "lib/python3/dist-packages"),
    ("/usr/local", f"lib/{VERSION}/dist-packages"),
    ("/opt/pitchwright", f"lib/{VERSION}/dist-packages"),
])
def test_package_folder_follows_the_install_prefix(tmp_path, prefix, folder):
    if not BUILD:
        pytest.skip("PITCHWRIGHT_BUILD_DIR is not set (CTest sets it)")
    if os.environ.get("PITCHWRIGHT_PYTHON_INSTALL_DIR"):
        pytest.skip("the build sets PITCHWRIGHT_PYTHON_INSTALL_DIR")
    done = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True,
                          text=True, timeout=100, env=dict(os.environ, DESTDIR=str(tmp_path)))
    assert done.returncode == 0, done.stderr
    installed = [p.relative_to(tmp_path) for p in tmp_path.rglob("pitchwright/*")
                 if "-packages" in str(p)]
    target = pathlib.Path(prefix.rstrip("/")).relative_to("/") / folder / "pitchwright"
    assert {p.parent for p in installed} == {target}
    assert {p.name for p in installed} >= {"__init__.py", "__init__.pyi", "py.typed"}
    site = pathlib.Path("/") / target.parent
    if prefix.startswith("/usr"):
        # Debian's interpreter searches the folder without PYTHONPATH.
        searched = subprocess.run(["/usr/bin/python3", "-I", "-c", "import sys; print(sys.path)"],
                                  capture_output=True, text=True, timeout=60).stdout
        assert f"'{site}'" in searched
    # And the package imports from there.
    done = subprocess.run(
        [sys.executable, "-I", "-c",
         f"import sys; sys.path.insert(0, {str(tmp_path / target.parent)!r}); "
         "import pitchwright as pw; print(pw.__file__); print(len(pw.frame_times(3)))"],
        capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == [str(tmp_path / target / "__init__.py"), "3"]
