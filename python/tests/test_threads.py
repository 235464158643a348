"""Simulations in parallel threads (the GIL released) give the serial curves; a long run stops."""

import os
import signal
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

import quelm
from conftest import read_csv

RATES = [0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0]


def curve(v, digital=True):
    s = quelm.Session()
    s["FormMech.CheckDigital"] = digital
    s["FormIns.ComboScan"] = "cycle"
    s["FormIns.V"] = v
    r = s.simulate()
    return r.E.tolist(), r.I.tolist()


@pytest.mark.parametrize("digital", [True, False], ids=["digital", "analytic"])
def test_parallel_threads_give_the_serial_curves(digital):
    serial = [curve(v, digital) for v in RATES]
    with ThreadPoolExecutor(max_workers=4) as pool:
        parallel = list(pool.map(lambda v: curve(v, digital), RATES))
    assert parallel == serial


def test_one_session_shared_by_threads_runs_one_command_at_a_time():
    s = quelm.Session()
    s["FormIns.ComboScan"] = "cycle"
    first = s.simulate().I.tolist()
    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda _: s.simulate().I.tolist(), range(8)))
    assert all(r == first for r in results)


def long_session():
    """A simulation of some ten seconds: DC polarography (a fresh drop at every point) at a
    microdisc, on the two-dimensional engine, at 0.4 mV steps."""
    s = quelm.Session()
    s["FormTech.optTech"] = 2
    s["FormIns.optElectrode"] = 4
    s["FormIns.Estep"] = 0.0004
    return s


def test_ctrl_c_stops_a_long_simulation_and_keeps_the_curves(tmp_path):
    s = long_session()
    s["FormIns.Estep"] = 0.05
    before = s.simulate().I.tolist()   # a short run first: its curve must survive the stop
    s["FormIns.Estep"] = 0.0004
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    start = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        s.simulate()
    stopped_after = time.monotonic() - start
    timer.join()
    assert stopped_after < 3.0
    s.run("mnuExport", file=str(tmp_path / "kept.csv"))
    assert read_csv(tmp_path / "kept.csv")[1] == before


def test_stop_from_another_thread_ends_the_run_with_the_programs_note():
    s = long_session()
    threading.Timer(0.3, s.stop).start()
    with pytest.raises(quelm.QuelmError, match="Simulation stopped"):
        s.simulate()
