"""Type stubs of the quelm package."""

import os
from typing import Any, Iterable, Mapping, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

PathLike = Union[str, os.PathLike[str]]
FloatArray = npt.NDArray[np.float64]

class QuelmError(RuntimeError):
    """A failure with the program's own message (the text of the message box)."""

class SimulationResult:
    """One simulated curve: E (V), I (A, reduction positive), t (s) as float64 arrays."""
    @property
    def E(self) -> FloatArray: ...
    @property
    def I(self) -> FloatArray: ...
    @property
    def t(self) -> FloatArray: ...
    @property
    def surface(self) -> Optional[FloatArray]:
        """The electrode-side concentrations, points x species (simulate(surface=True))."""
    @property
    def output(self) -> Optional[FloatArray]:
        """The plot options' quantity when it is not the current; None otherwise."""
    @property
    def quantity(self) -> str: ...
    @property
    def engine(self) -> str: ...
    @property
    def programme(self) -> dict[str, Any]: ...
    @property
    def report(self) -> list[str]: ...

class Curve:
    """One cycle of a data file, prepared as Import Data prepares it."""
    @property
    def E(self) -> FloatArray: ...
    @property
    def I(self) -> FloatArray: ...
    @property
    def path(self) -> str: ...
    @property
    def cycle(self) -> str: ...
    @property
    def programme(self) -> dict[str, Any]: ...
    @property
    def scan_rate_known(self) -> bool: ...
    @property
    def flipped(self) -> bool: ...
    @property
    def notes(self) -> list[str]: ...
    def __len__(self) -> int: ...

class Data:
    """A data file as Import Data reads it: its format, columns, sign decision and curves."""
    @property
    def path(self) -> str: ...
    @property
    def format(self) -> str: ...
    @property
    def summary(self) -> str: ...
    @property
    def sign(self) -> str: ...
    @property
    def flipped(self) -> bool: ...
    @property
    def sign_note(self) -> str: ...
    @property
    def sign_basis(self) -> str: ...
    @property
    def sign_doubtful(self) -> bool: ...
    @property
    def notes(self) -> list[str]: ...
    @property
    def anodic_positive(self) -> bool: ...
    @property
    def header_scan_rate(self) -> float: ...
    @property
    def area(self) -> float | None:
        """The electrode's area in cm2 where the header records it."""
    @property
    def reference(self) -> str | None:
        """The reference electrode where the header names it ("Ag/AgCl")."""
    @property
    def technique(self) -> str | None:
        """The technique as the file names it ("Cyclic Voltammetry")."""
    @property
    def header(self) -> list[str]:
        """Each item the header gave, in words ("electrode area 0.071 cm2")."""
    @property
    def columns(self) -> list[tuple[str, str, str]]: ...
    @property
    def potential_column(self) -> int: ...
    @property
    def current_column(self) -> int: ...
    @property
    def time_column(self) -> int: ...
    @property
    def curves(self) -> list[Curve]: ...
    def __len__(self) -> int: ...
    def __getitem__(self, index: int) -> Curve: ...

def read_data(path: PathLike) -> Data:
    """Reads an instrument's data file as File > Import Data does."""

class FitResult:
    """The outcome of Session.fit over the results file's "fit" entry."""
    report: str
    notes: list[str]
    names: list[str]
    values: dict[str, float]
    standard_errors: dict[str, Optional[float]]
    intervals: dict[str, tuple[Optional[float], Optional[float]]]
    least_square: Optional[float]
    points: Optional[int]
    iterations: Optional[int]
    termination: Optional[str]
    correlation: Optional[FloatArray]
    covariance: Optional[FloatArray]
    def __init__(self, fit: Mapping[str, Any], report: Sequence[str],
                 notes: Sequence[str]) -> None: ...
    def to_dict(self) -> dict[str, Any]:
        """The results file's "fit" object, as a new dict."""

class Session:
    """The program without a window: controls by name, session files, commands, fits."""
    def __init__(self, path: Optional[PathLike] = None) -> None: ...
    def load(self, path: PathLike) -> None: ...
    def save(self, path: PathLike) -> None: ...
    def text(self) -> str:
        """The session file's text of the settings as they stand."""
    def __getitem__(self, address: str) -> str: ...
    def __setitem__(self, address: str, value: Union[str, int, float, bool]) -> None: ...
    def click(self, address: str) -> None:
        """Clicks a check box (flips it), an option or a button."""
    def run(self, item: str, file: Union[None, str, Iterable[str]] = None) -> list[str]:
        """Runs a menu command by its item name; file answers its file dialogs. Returns the
        Result window's lines it wrote."""
    def controls(self) -> list[str]:
        """Every control's address ("Form.Control(index)")."""
    def simulate(self, surface: bool = False) -> SimulationResult: ...
    def fit(self, data: Union[Curve, Data, Iterable[Curve]],
            params: Optional[Sequence[str]] = None,
            bounds: Optional[Mapping[str, tuple[Any, Any]]] = None) -> FitResult: ...
    def results(self) -> dict[str, Any]:
        """The batch results file (parameters, last Find Peak, last fit) as a dict."""
    def results_json(self) -> str: ...
    @property
    def engine(self) -> str:
        """The engine the settings simulate with."""
    def stop(self) -> None:
        """Stops the session's running command at its next point or iteration (any thread)."""
