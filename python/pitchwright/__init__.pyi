# Type stubs of pitchwright (see __init__.py for the documentation of each function).
import os
from dataclasses import dataclass
from typing import Iterable, Literal, NamedTuple, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

PathLike = Union[str, os.PathLike[str]]
ArrayLike = npt.ArrayLike
Mode = Literal["refined", "default", "contura"]
Rules = Literal["extraction", "editor"]

FRAME_STEP_S: float
PHRASE_DTYPE: np.dtype
ACCENT_DTYPE: np.dtype

class FormatError(ValueError): ...
class ExtractionError(RuntimeError): ...

@dataclass
class Commands:
    fb: float
    phrases: np.ndarray
    accents: np.ndarray
    name: str = ...
    frame_count: int = ...

@dataclass
class Extraction:
    fb: float
    phrases: np.ndarray
    accents: np.ndarray
    model_f0: np.ndarray
    fit_error: float
    pac_text: str
    name: str = ...
    frame_count: int = ...
    syllables: list[tuple] = ...
    def commands(self) -> Commands: ...

@dataclass
class F0Contour:
    f0: np.ndarray
    voicing: np.ndarray
    intensity: np.ndarray
    strength: np.ndarray
    def __len__(self) -> int: ...
    @property
    def times(self) -> np.ndarray: ...

class Label(NamedTuple):
    end: float
    label: str
    colour: str = ...
    boundary: bool = ...
    has_time: bool = ...
    line: int = ...

class Interval(NamedTuple):
    xmin: float
    xmax: float
    text: str

@dataclass
class PraatPitch:
    x1: Optional[float]
    frequency: np.ndarray
    intensity: np.ndarray
    strength: np.ndarray

class Recording(NamedTuple):
    samples: np.ndarray
    rate: int
    bits: int = ...
    cut_short: bool = ...

def frame_times(n: int) -> np.ndarray: ...
def extract(
    f0: Union[ArrayLike, F0Contour],
    voicing: Optional[ArrayLike] = ...,
    *,
    mode: Mode = ...,
    alpha: float = ...,
    fb: Optional[float] = ...,
    error: float = ...,
    labels: Optional[PathLike] = ...,
    intensity: Optional[ArrayLike] = ...,
    strength: Optional[ArrayLike] = ...,
    progress: bool = ...,
    name: str = ...,
) -> Extraction: ...
def model_contour(
    fb: float,
    phrases: ArrayLike,
    accents: ArrayLike,
    times: ArrayLike,
    form: Literal["extraction", "editor"] = ...,
) -> np.ndarray: ...
def read_pac(path: PathLike, rules: Rules = ...) -> Commands: ...
def parse_pac(text: str, name: str = ..., rules: Rules = ...) -> Commands: ...
def format_pac(commands: Union[Commands, Extraction], layout: Rules = ...) -> str: ...
def write_pac(path: PathLike, commands: Union[Commands, Extraction], layout: Rules = ...) -> None: ...
def read_f0_ascii(path: PathLike, rules: Rules = ...) -> F0Contour: ...
def parse_f0_ascii(text: str, name: str = ..., rules: Rules = ...) -> F0Contour: ...
def format_f0_ascii(
    contour: Union[F0Contour, ArrayLike],
    voicing: Optional[ArrayLike] = ...,
    intensity: Optional[ArrayLike] = ...,
    strength: Optional[ArrayLike] = ...,
) -> str: ...
def write_f0_ascii(
    path: PathLike,
    contour: Union[F0Contour, ArrayLike],
    voicing: Optional[ArrayLike] = ...,
    intensity: Optional[ArrayLike] = ...,
    strength: Optional[ArrayLike] = ...,
) -> None: ...
def read_labels(path: PathLike, rules: Rules = ...) -> list[Label]: ...
def parse_labels(text: str, name: str = ..., rules: Rules = ...) -> list[Label]: ...
def format_labels(labels: Iterable[Sequence]) -> str: ...
def write_labels(path: PathLike, labels: Iterable[Sequence]) -> None: ...
def read_textgrid_tier(path: PathLike, tier: int = ...) -> list[Interval]: ...
def parse_textgrid_tier(text: str, tier: int = ..., name: str = ...) -> list[Interval]: ...
def format_pitch_tier(
    times: ArrayLike, values: ArrayLike, xmin: Optional[float] = ..., xmax: Optional[float] = ...
) -> str: ...
def write_pitch_tier(
    path: PathLike,
    times: ArrayLike,
    values: ArrayLike,
    xmin: Optional[float] = ...,
    xmax: Optional[float] = ...,
) -> None: ...
def read_praat_pitch(path: PathLike) -> PraatPitch: ...
def parse_praat_pitch(text: str, name: str = ...) -> PraatPitch: ...
def read_wav(path: PathLike) -> Recording: ...
def parse_wav(data: bytes, name: str = ...) -> Recording: ...
def track_f0(
    samples: Union[ArrayLike, Recording],
    rate: float,
    fmin: float = ...,
    fmax: float = ...,
    step: float = ...,
) -> F0Contour: ...
