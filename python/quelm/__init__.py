"""Quelm from Python: sessions, simulations, measured data and fits, with numpy arrays.

A :class:`Session` is the program without its window: the five dialogs' controls by name
(``s["FormIns.V"] = 0.1``), the session files (``.qss``) and the menu commands. Its numbers
are those quelm-batch gives for the same statements.

    >>> import quelm
    >>> s = quelm.Session()
    >>> s["FormIns.ComboScan"] = "cycle"
    >>> r = s.simulate()
    >>> r.E.shape == r.I.shape
    True

Failures come as :class:`QuelmError` with the program's own message (the text of the message
box a window would have shown). The GIL is released while a command runs, so sessions in
several threads simulate in parallel (one session per thread: a session runs one command at a
time); Ctrl+C (KeyboardInterrupt) stops a long simulation or fit in the main thread, and
:meth:`Session.stop` stops one from another thread.
"""

from __future__ import annotations

import json
import math
import os
from typing import Any, Iterable, Mapping, Optional, Sequence, Union

from . import _quelm
from ._quelm import Curve, Data, QuelmError, SimulationResult

__all__ = ["Session", "SimulationResult", "Curve", "Data", "FitResult", "QuelmError",
           "read_data"]

PathLike = Union[str, "os.PathLike[str]"]


def read_data(path: PathLike, waveform: str = "staircase",
              sampling: str = "end of step") -> Data:
    """Reads an instrument's data file as File > Import Data does.

    The format is recognised from the content (CH Instruments, EC-Lab .mpt, Gamry .DTA,
    Autolab NOVA, PalmSens PSTrace, delimited text), the dialog's choices of potential and
    current column and of the current sign are taken, and every cycle of the file becomes a
    curve on its own points: its whole programme of ramps (and the rest before it) as the
    file recorded it. ``waveform`` ("staircase", a digital potentiostat's, or "linear ramp")
    and ``sampling`` ("end of step" or "mean over last part") are the dialog's choices for a
    file whose header does not record them. Returns a :class:`Data` whose ``curves``
    (also ``data[0]``, ``len(data)``) are the cycles, each with ``E`` and ``I`` (V, A,
    reduction positive) and its ``programme`` (technique, Estart, Eend, Estep, scan mode, scan
    rate, points, its ``segments`` as ("ramp", E1, E2) and ("hold", E, t), the ``rest`` before
    them, ``waveform`` and ``sampling``); ``format``, ``summary``, ``sign`` (the dialog's statement of the sign decision),
    ``sign_note``, ``sign_basis`` and ``sign_doubtful`` (the decision, where the file's
    convention came from, whether the data disagree or cannot tell), ``flipped``,
    ``anodic_positive``, ``columns`` (name, unit, quantity), ``header_scan_rate`` and
    ``notes`` (what the reader did to the file's text) tell what the file said. Raises
    QuelmError with the dialog's message when the file cannot be imported.
    """
    return _quelm.read_data(os.fspath(path), waveform, sampling)


class FitResult:
    """The outcome of :meth:`Session.fit`: a plain object over the results file's ``fit`` entry.

    ``to_dict()`` is exactly the ``fit`` object of the JSON file that quelm-batch's
    ``results`` statement writes after the same fit. The attributes are read from it:
    ``names``, ``values``, ``standard_errors``, ``intervals`` (95 %, low and high),
    ``correlation`` and ``covariance`` (numpy arrays, None when the fit has no
    uncertainties), ``least_square``, ``points``, ``iterations``, ``termination``; ``report``
    is the text the fit wrote into the Result window, ``notes`` what the import and the fit
    said beside it.
    """

    def __init__(self, fit: Mapping[str, Any], report: Sequence[str], notes: Sequence[str]):
        self._fit = json.loads(json.dumps(fit))
        self.report: str = "\n".join(report)
        self.notes: list[str] = list(notes)
        params = fit.get("parameters", [])
        self.names: list[str] = [p["name"] for p in params]
        self.values: dict[str, float] = {p["name"]: p["value"] for p in params}
        self.standard_errors: dict[str, Optional[float]] = {
            p["name"]: p.get("standardError") for p in params}
        self.intervals: dict[str, tuple[Optional[float], Optional[float]]] = {
            p["name"]: (p.get("low95"), p.get("high95")) for p in params}
        self.least_square: Optional[float] = fit.get("leastSquare")
        self.points: Optional[int] = fit.get("points")
        self.iterations: Optional[int] = fit.get("iterations")
        self.termination: Optional[str] = fit.get("termination")
        import numpy as np
        self.correlation = None
        self.covariance = None
        if "correlation" in fit:
            self.correlation = np.array(fit["correlation"], dtype=float)
        if "covariance" in fit:
            self.covariance = np.array(fit["covariance"], dtype=float)
        elif self.correlation is not None and all(
                self.standard_errors[n] is not None for n in self.names):
            # cov_ij = r_ij s_i s_j (the correlation scaled by the standard errors)
            se = np.array([self.standard_errors[n] for n in self.names], dtype=float)
            self.covariance = self.correlation * np.outer(se, se)

    def to_dict(self) -> dict[str, Any]:
        """The results file's ``fit`` object, as a new dict."""
        return json.loads(json.dumps(self._fit))

    def __repr__(self) -> str:
        values = ", ".join(f"{n}={v:.6g}" for n, v in self.values.items())
        return f"<quelm.FitResult {values}; S={self.least_square}>"


CurvesArgument = Union[Curve, Data, Iterable[Curve]]


def _curves(data: CurvesArgument) -> list[Curve]:
    if isinstance(data, Curve):
        return [data]
    if isinstance(data, Data):
        return [data[0]]
    curves = list(data)
    if not curves or not all(isinstance(c, Curve) for c in curves):
        raise TypeError("fit takes a Curve, a Data (its first curve) or a list of Curves")
    return curves


def _number(value: Any) -> str:
    if isinstance(value, float) and not math.isfinite(value):
        raise ValueError(f"a bound must be a finite number, not {value!r}")
    return value if isinstance(value, str) else repr(value)


class Session(_quelm.Session):
    """The program without a window: the dialogs' controls, sessions, commands, simulations, fits.

    ``Session()`` starts as the program starts; ``Session(path)`` opens a session file too.
    ``s["FormIns.V"]`` reads a control as text (a tick is "1" or "0", an option group the
    selected option's number); ``s["FormIns.V"] = 0.1`` sets it as a script's ``set``
    statement does (a float is written in its shortest exact form, a bool as 1 or 0), through
    the dialog's own handlers. A value the control cannot take, a number field whose text is no
    number, and an unknown name (KeyError) are refused with the program's message; the values'
    physical checks run, as in the dialogs, when a command takes them.
    """

    def __init__(self, path: Optional[PathLike] = None):
        super().__init__()
        if path is not None:
            self.load(path)

    def load(self, path: PathLike) -> None:
        """Opens a session file (File > Open Session); a refused file changes nothing and
        raises QuelmError naming its line."""
        super().load(os.fspath(path))

    def save(self, path: PathLike) -> None:
        """Writes every setting of the dialogs into a session file (File > Save Session)."""
        super().save(os.fspath(path))

    def simulate(self, surface: bool = False) -> SimulationResult:
        """Runs Simulate (Run > Simulate) and returns the simulated curve.

        The result has ``E`` (V), ``I`` (A, the total current, reduction positive) and ``t``
        (s, point k at (k - 1) periods: Estep / v on a sweep, the drop time of the pulse
        techniques) as float64 arrays; ``surface`` (with ``surface=True``) the electrode-side
        concentrations, one column per species; ``output`` the quantity the plot options show
        when it is not the current (``quantity`` names it); ``engine`` the engine that made the
        curve; ``programme`` the curve's potential programme; ``report`` the Result window's
        lines. A rejected dialog or a failed run raises QuelmError with its message; Ctrl+C
        stops the run (KeyboardInterrupt) and leaves the curves as they were.
        """
        return self._simulate(surface)

    def fit(self, data: CurvesArgument, params: Optional[Sequence[str]] = None,
            bounds: Optional[Mapping[str, tuple[Any, Any]]] = None) -> FitResult:
        """Fits the session's model to measured curves and returns a :class:`FitResult`.

        ``data`` is a :class:`Curve` of :func:`read_data` (or a :class:`Data`: its first
        curve) for Auto Fit, or a list of curves for the global fit (one parameter set, each
        curve simulated with its own programme and scan rate). Each curve is imported as
        Import Data's OK does (its programme goes into the Instrument dialog). ``params``
        names the parameters to fit, as the results file names them ("C(1)", "ks(1)",
        "alpha(1)", "E0(1)", "kf(1)", "kb(1)", "D(1)", "Ru", "Cd"): exactly those are ticked;
        without it the session's ticks stand. ``bounds`` gives a parameter's (min, max) for
        its bound fields (None keeps one). A fit that does not complete raises QuelmError
        with the program's message.
        """
        curves = _curves(data)
        names = [] if params is None else [str(p) for p in params]
        limits = {} if bounds is None else {
            str(k): (None if lo is None else _number(lo), None if hi is None else _number(hi))
            for k, (lo, hi) in bounds.items()}
        text, report, notes = self._fit(curves, names, limits)
        return FitResult(json.loads(text)["fit"], report, notes)

    def results(self) -> dict[str, Any]:
        """The results file of a batch run (parameters, last Find Peak, last fit) as a dict."""
        return json.loads(self.results_json())

    def __repr__(self) -> str:
        return f"<quelm.Session {self.engine}>"
