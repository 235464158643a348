"""What the module's tests share: the batch runner of the same build, run on a script."""

import os
import subprocess
from pathlib import Path

import pytest


@pytest.fixture
def batch(tmp_path):
    """Runs quelm-batch on a script in tmp_path; returns its output lines."""
    program = os.environ.get("QUELM_BATCH")
    if not program:
        pytest.skip("QUELM_BATCH names no quelm-batch (the tests run from ctest)")

    def run(script: str, *args: str, status: int = 0) -> list[str]:
        (tmp_path / "script.qbs").write_text(script)
        done = subprocess.run([program, *args, "script.qbs"], cwd=tmp_path, text=True,
                              capture_output=True, check=False)
        assert done.returncode == status, done.stdout + done.stderr
        return done.stdout.splitlines()

    return run


def read_csv(path: Path) -> tuple[list[float], list[float]]:
    """The potentials and currents of an exported curve, read back exactly."""
    e, i = [], []
    for line in path.read_text().splitlines():
        x, y = line.split(",")
        e.append(float(x))
        i.append(float(y))
    return e, i
