"""Speech melody with the command-response model, from Python.

ln F0(t) = ln Fb + phrase component + accent component. This package runs the toolkit's
C++ libraries: the command extraction (the console program Conturon and its modes), the
two model forms, the readers and writers of the toolkit's files and the built-in pitch
tracker. Arrays are NumPy arrays; times are in seconds, Fb in Hz, time constants in 1/s.

Readers raise FileNotFoundError or OSError when a file cannot be read and FormatError
(a ValueError) with the reader's message when its content is not the format; a failed
extraction raises ExtractionError. Nothing is printed unless asked for.
"""

from __future__ import annotations

import os
import warnings
from dataclasses import dataclass, field
from typing import Iterable, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np

from . import _pitchwright as _c
from ._pitchwright import ExtractionError, FormatError

__all__ = [
    "PHRASE_DTYPE", "ACCENT_DTYPE", "FRAME_STEP_S",
    "Commands", "Extraction", "F0Contour", "Label", "Interval", "PitchTier", "PraatPitch",
    "Recording",
    "FormatError", "ExtractionError",
    "extract", "model_contour", "frame_times",
    "read_pac", "parse_pac", "format_pac", "write_pac",
    "read_f0_ascii", "parse_f0_ascii", "format_f0_ascii", "write_f0_ascii",
    "read_labels", "parse_labels", "format_labels", "write_labels",
    "read_textgrid_tier", "parse_textgrid_tier",
    "commands_textgrid", "write_commands_textgrid", "commands_table", "write_commands_table",
    "commands_json", "write_commands_json",
    "read_pitch_tier", "parse_pitch_tier", "format_pitch_tier", "write_pitch_tier",
    "read_praat_pitch", "parse_praat_pitch",
    "read_wav", "parse_wav", "read_recording", "parse_recording", "write_wav", "track_f0",
]

PathLike = Union[str, "os.PathLike[str]"]

#: Frame step of f0_ascii contours and of the extraction, s.
FRAME_STEP_S = 0.01

#: Phrase commands: onset T0 and end T0e (s), amplitude Ap, time constant alpha (1/s).
PHRASE_DTYPE = np.dtype([("t0", "f8"), ("t0e", "f8"), ("ap", "f8"), ("alpha", "f8")])
#: Accent commands: onset T1 and offset T2 (s), amplitude Aa (negative: a fall), beta (1/s).
ACCENT_DTYPE = np.dtype([("t1", "f8"), ("t2", "f8"), ("aa", "f8"), ("beta", "f8")])


def _phrases(rows) -> np.ndarray:
    return np.array([tuple(r) for r in rows], dtype=PHRASE_DTYPE)


def _accents(rows) -> np.ndarray:
    return np.array([tuple(r) for r in rows], dtype=ACCENT_DTYPE)


def _rows(commands, dtype: np.dtype) -> list:
    """(a, b, c, d) rows of a structured array or of any sequence of 4-sequences."""
    if isinstance(commands, np.ndarray) and commands.dtype.names:
        names = dtype.names
        return [tuple(float(r[n]) for n in names) for r in commands]
    return [tuple(float(x) for x in r) for r in commands]


def frame_times(n: int) -> np.ndarray:
    """Times of n frames of 10 ms: frame k lies at k / 100 s."""
    return np.arange(n, dtype=float) * FRAME_STEP_S


@dataclass
class Commands:
    """One set of commands, as a PAC file holds it."""

    fb: float
    phrases: np.ndarray = field(default_factory=lambda: _phrases([]))
    accents: np.ndarray = field(default_factory=lambda: _accents([]))
    name: str = ""
    frame_count: int = 0


@dataclass
class Extraction:
    """Result of extract(): the final commands (exactly as the console program's PAC
    file holds them), the model on the contour's 10 ms grid and the fit."""

    fb: float  #: base frequency, Hz
    phrases: np.ndarray  #: PHRASE_DTYPE
    accents: np.ndarray  #: ACCENT_DTYPE
    model_f0: np.ndarray  #: Hz, one value per frame (the extraction's model form)
    fit_error: float  #: mean |ln F0 - model| over the voiced frames ("total_delta")
    pac_text: str  #: the PAC file, byte for byte as the console program writes it
    name: str = ""
    frame_count: int = 0
    #: rows of the syllable table (with labels): name, label, on, off (frames), segment
    #: start and end, polarity, peak, peak frame, index and count
    syllables: list = field(default_factory=list)

    def commands(self) -> Commands:
        return Commands(self.fb, self.phrases, self.accents, self.name, self.frame_count)


@dataclass
class F0Contour:
    """An f0_ascii contour: one value per 10 ms frame (frame k at k / 100 s)."""

    f0: np.ndarray  #: Hz, 0 when unvoiced
    voicing: np.ndarray  #: 1 voiced, 0 unvoiced
    intensity: np.ndarray
    strength: np.ndarray  #: voicing strength, 0..1

    def __len__(self) -> int:
        return len(self.f0)

    @property
    def times(self) -> np.ndarray:
        return frame_times(len(self.f0))


class Label(NamedTuple):
    """One line of a label file: the segment's end time and its label."""

    end: float
    label: str
    colour: str = "26"
    boundary: bool = False
    has_time: bool = True
    line: int = 0


class Interval(NamedTuple):
    xmin: float
    xmax: float
    text: str


@dataclass
class PitchTier:
    """A Praat PitchTier: points (time in s, F0 in Hz) over the domain xmin..xmax."""

    times: np.ndarray
    values: np.ndarray
    xmin: float = 0.0
    xmax: float = 0.0

    def __len__(self) -> int:
        return len(self.times)

    def f0_contour(self) -> F0Contour:
        """The tier as an f0_ascii contour, as wav2f0 converts it: frame k at k / 100 s
        from 0 to xmax, Praat's value there (linear in Hz) where the frame lies between
        two points at most 40 ms apart or within 5 ms of a point, with voicing 1,
        intensity 0 and strength 1; unvoiced (all 0) elsewhere."""
        t = np.ascontiguousarray(self.times, dtype=float)
        v = np.ascontiguousarray(self.values, dtype=float)
        return _contour(_c.pitch_tier_f0(t, v, float(self.xmin), float(self.xmax)))


@dataclass
class PraatPitch:
    """A Praat Pitch object: frame intensity and first candidate of each frame (values
    through single precision, as the reader keeps them)."""

    x1: Optional[float]  #: time of the first frame, s
    frequency: np.ndarray  #: Hz, 0 when unvoiced
    intensity: np.ndarray
    strength: np.ndarray
    dx: Optional[float] = None  #: frame step, s
    xmax: Optional[float] = None  #: end of the domain, s
    ceiling: Optional[float] = None  #: Hz; frequencies from here up count as unvoiced

    def __len__(self) -> int:
        return len(self.frequency)

    def f0_contour(self) -> F0Contour:
        """The Pitch as an f0_ascii contour, as wav2f0 and the editor convert it: a Pitch
        of 10 ms frames one frame per line after round(x1 / 0.01) unvoiced lines, any
        other step Praat's value at each 10 ms line (nearest frame, linear towards a
        voiced neighbour) up to xmax; intensity x 10000."""
        columns = [np.ascontiguousarray(c, dtype=float)
                   for c in (self.frequency, self.intensity, self.strength)]
        return _contour(_c.praat_pitch_f0(_optional(self.x1), _optional(self.dx),
                                          _optional(self.xmax), _optional(self.ceiling),
                                          *columns))


class Recording(NamedTuple):
    """One channel of a recording."""

    samples: np.ndarray  #: float64 in [-1, 1) (lossy codings may overshoot a little)
    rate: int  #: samples per second
    bits: int = 16  #: bits per sample of the file (0 where its coding has none)
    cut_short: bool = False  #: the data chunk declares more bytes than the file holds
    channels: int = 1  #: channels of the file
    format_name: str = ""  #: e.g. "WAV (Microsoft) / Signed 24 bit PCM" (read_recording)
    #: what was done to the channels, e.g. "2 channels averaged into one" or "channel 2 of
    #: 2"; empty for a mono file
    channel_note: str = ""


def _optional(x) -> Optional[float]:
    return None if x is None else float(x)


def _contour(d: dict) -> F0Contour:
    return F0Contour(d["f0"], d["voicing"], d["intensity"], d["strength"])


def _column(values, n: int, default: float) -> np.ndarray:
    if values is None:
        return np.full(n, default, dtype=float)
    return np.ascontiguousarray(values, dtype=float)


def extract(
    f0,
    voicing=None,
    *,
    mode: str = "refined",
    alpha: float = 2.0,
    fb: Optional[float] = None,
    error: float = 1e-4,
    labels: Optional[PathLike] = None,
    intensity=None,
    strength=None,
    progress: bool = False,
    name: str = "contour",
) -> Extraction:
    """Finds the phrase and accent commands of a contour.

    f0: F0 per 10 ms frame in Hz (0 unvoiced), or an F0Contour (read_f0_ascii, track_f0),
    whose columns are then used. voicing: 1/0 per frame (default: f0 > 0). intensity and
    strength weigh the frames in the last fit (intensity x strength; default 1 each, so
    every voiced frame counts the same). mode: "refined" (Conturon --refined), "default"
    (Conturon) or "contura" (Contura: refined, with negative accents). alpha: phrase time
    constant, 1/s. fb: fixed base frequency in Hz (None: found from the contour). error:
    convergence threshold of the fits. labels: a syllable label file; the syllable table
    rows come back in .syllables. progress: show the console program's progress lines on
    sys.stdout.

    The commands are exactly those the console program writes to its PAC file for the
    same f0_ascii lines and mode. Runs without the GIL. Raises ExtractionError with the
    program's message when the contour has no three voiced frames in a row, or no phrase
    or accent command is found.
    """
    if isinstance(f0, F0Contour):
        contour = f0
        f0 = contour.f0
        voicing = contour.voicing if voicing is None else voicing
        intensity = contour.intensity if intensity is None else intensity
        strength = contour.strength if strength is None else strength
    f0 = np.ascontiguousarray(f0, dtype=float)
    if f0.ndim != 1:
        raise ValueError("f0 must be a one-dimensional array")
    n = len(f0)
    voicing = (f0 > 0).astype(float) if voicing is None else np.ascontiguousarray(voicing, float)
    d = _c.extract(
        f0, voicing, _column(intensity, n, 1.0), _column(strength, n, 1.0), mode, float(alpha),
        None if fb is None else float(fb), float(error),
        "" if labels is None else os.fspath(labels), bool(progress), name)
    if d["warnings"]:
        for line in d["warnings"].splitlines():
            warnings.warn(line, RuntimeWarning, stacklevel=2)
    syllables = []
    for line in d["syllable_table"].splitlines():
        c = line.split("\t")
        syllables.append((c[0], c[1], float(c[2]), float(c[3]), int(c[4]), int(c[5]), int(c[6]),
                          float(c[7]), int(c[8]), int(c[9]), int(c[10])))
    return Extraction(
        fb=d["fb"], phrases=_phrases(d["phrases"]), accents=_accents(d["accents"]),
        model_f0=d["model_f0"], fit_error=float(d["fit_error"]), pac_text=d["pac_text"],
        name=d["name"], frame_count=d["frame_count"], syllables=syllables)


def model_contour(fb: float, phrases, accents, times, form: str = "extraction") -> np.ndarray:
    """ln F0 of the model at times (s), in natural-log Hz.

    phrases and accents: PHRASE_DTYPE / ACCENT_DTYPE arrays or rows (t0, t0e, ap, alpha)
    and (t1, t2, aa, beta). form "extraction": the extraction's model (single precision on
    the 10 ms frames, its accent ceiling on the difference of the two step responses;
    times between frames linear, times from 0 s on); "editor": the editor's model at each
    time (each step response limited; at most 100 commands a list).
    """
    t = np.ascontiguousarray(times, dtype=float)
    out = _c.model_contour(float(fb), _rows(phrases, PHRASE_DTYPE), _rows(accents, ACCENT_DTYPE),
                           t.ravel(), form)
    return np.asarray(out, dtype=float).reshape(t.shape)


# PAC files.

def _commands(d: dict) -> Commands:
    return Commands(d["fb"], _phrases(d["phrases"]), _accents(d["accents"]), d["name"],
                    d["frame_count"])


def read_pac(path: PathLike, rules: str = "extraction") -> Commands:
    """Reads a PAC file under the extraction's ("extraction") or the editor's rules."""
    return _commands(_c.read_pac(os.fspath(path), rules))


def parse_pac(text: str, name: str = "<text>", rules: str = "extraction") -> Commands:
    return _commands(_c.parse_pac(text, name, rules))


def _pac_args(commands):
    return (getattr(commands, "name", ""), int(getattr(commands, "frame_count", 0)),
            float(commands.fb), _rows(commands.phrases, PHRASE_DTYPE),
            _rows(commands.accents, ACCENT_DTYPE))


def format_pac(commands, layout: str = "extraction") -> str:
    """The PAC text of commands (Commands, Extraction or anything with fb, phrases and
    accents) in the extraction's or the editor's layout."""
    return _c.format_pac(*_pac_args(commands), layout)


def write_pac(path: PathLike, commands, layout: str = "extraction") -> None:
    """Writes a PAC file; an existing one is replaced only once the new one is complete."""
    _c.write_pac(os.fspath(path), *_pac_args(commands), layout)


# f0_ascii contours.

def read_f0_ascii(path: PathLike, rules: str = "extraction") -> F0Contour:
    """Reads an f0_ascii file as the extraction ("extraction": every line, single
    precision) or the editor ("editor": up to the first blank line) reads it."""
    return _contour(_c.read_f0_ascii(os.fspath(path), rules))


def parse_f0_ascii(text: str, name: str = "<text>", rules: str = "extraction") -> F0Contour:
    return _contour(_c.parse_f0_ascii(text, name, rules))


def _f0_columns(contour, voicing, intensity, strength):
    if isinstance(contour, F0Contour):
        return contour.f0, contour.voicing, contour.intensity, contour.strength
    f0 = np.ascontiguousarray(contour, dtype=float)
    n = len(f0)
    v = (f0 > 0).astype(float) if voicing is None else voicing
    return f0, _column(v, n, 1.0), _column(intensity, n, 0.0), _column(strength, n, 0.0)


def format_f0_ascii(contour, voicing=None, intensity=None, strength=None) -> str:
    """f0_ascii text of an F0Contour or of an F0 array (voicing f0 > 0, intensity and
    strength 0 unless given)."""
    cols = _f0_columns(contour, voicing, intensity, strength)
    return _c.format_f0_ascii(*[np.ascontiguousarray(c, dtype=float) for c in cols])


def write_f0_ascii(path: PathLike, contour, voicing=None, intensity=None, strength=None) -> None:
    cols = _f0_columns(contour, voicing, intensity, strength)
    _c.write_f0_ascii(os.fspath(path), *[np.ascontiguousarray(c, dtype=float) for c in cols])


# Label files.

def _labels(result, warn: bool) -> list:
    entries, skipped = result
    if warn:
        for message in skipped:
            warnings.warn(message, RuntimeWarning, stacklevel=3)
    return [Label(*e) for e in entries]


def read_labels(path: PathLike, rules: str = "editor") -> list:
    """Reads a label file as the editor ("editor") or the extraction ("extraction") reads
    it; lines that cannot be read are skipped with a warning."""
    return _labels(_c.read_labels(os.fspath(path), rules), True)


def parse_labels(text: str, name: str = "<text>", rules: str = "editor") -> list:
    return _labels(_c.parse_labels(text, name, rules), True)


def _segments(labels: Iterable) -> list:
    return [(float(s[0]), str(s[1])) for s in labels]


def format_labels(labels: Iterable) -> str:
    """Label file text of (end time, label) pairs or Labels."""
    return _c.format_labels(_segments(labels))


def write_labels(path: PathLike, labels: Iterable) -> None:
    _c.write_labels(os.fspath(path), _segments(labels))


# TextGrids.

def _tier(d: dict, tier: int, name: str) -> list:
    if not d["found"]:
        raise FormatError(f"{name}: no interval tier {tier}")
    for message in d["warnings"]:
        warnings.warn(message, RuntimeWarning, stacklevel=3)
    return [Interval(*i) for i in d["intervals"]]


def read_textgrid_tier(path: PathLike, tier: int = 1) -> list:
    """The intervals of interval tier `tier` (from 1; point tiers not counted) of a
    TextGrid in the long text format. Raises FormatError when there is no such tier."""
    p = os.fspath(path)
    return _tier(_c.read_textgrid_tier(p, int(tier)), tier, p)


def parse_textgrid_tier(text: str, tier: int = 1, name: str = "<text>") -> list:
    return _tier(_c.parse_textgrid_tier(text, name, int(tier)), tier, name)


# The commands as a TextGrid, a table and JSON, as Conturon's --textgrid, --tsv/--csv and
# --json and pacconv write them.

def _command_args(commands):
    """Commands, an Extraction, anything with fb, phrases and accents, or a PAC file's
    path (read under the extraction's rules)."""
    if isinstance(commands, (str, os.PathLike)):
        commands = read_pac(commands)
    return _pac_args(commands)


def _label_rows(labels) -> list:
    if labels is None:
        return []
    if isinstance(labels, (str, os.PathLike)):
        labels = read_labels(labels, "editor")
    rows = []
    for l in labels:
        if isinstance(l, Label):
            rows.append((float(l.end), str(l.label), bool(l.has_time)))
        else:
            rows.append((float(l[0]), str(l[1]), True))
    return rows


def commands_textgrid(commands, labels=None) -> str:
    """The commands as a TextGrid (long text format): point tier "phrase" (T0, mark Ap
    with 3 decimals), interval tier "accent" (T1-T2, text Aa; overlapping accents go to
    "accent 2" and so on), then the tier "label" of labels (a label file's path, Labels or
    (end time, label) pairs; "#" is an empty interval). Domain from 0 to the frame count
    x 10 ms, widened to the commands and labels."""
    return _c.commands_textgrid(*_command_args(commands), _label_rows(labels))


def write_commands_textgrid(path: PathLike, commands, labels=None) -> None:
    """Writes commands_textgrid's text; an existing file is replaced only once the new one
    is complete."""
    _c.write_commands_textgrid(os.fspath(path), *_command_args(commands), _label_rows(labels))


def commands_table(commands, separator: str = "tab") -> str:
    """The commands as a table with a header line (separator "tab" or "comma"), one row a
    command, phrases first: kind, onset_s, offset_s, amplitude, time_constant_per_s,
    t0e_s, fb_hz, gamma; numbers with 6 decimals."""
    return _c.commands_table(*_command_args(commands), separator)


def write_commands_table(path: PathLike, commands, separator: Optional[str] = None) -> None:
    """Writes commands_table's text; the separator follows the name (comma for ".csv",
    else tab) unless given."""
    _c.write_commands_table(os.fspath(path), *_command_args(commands), separator or "")


def commands_json(commands) -> str:
    """The commands as a JSON object: name, fb_hz, gamma, frame_step_s, frame_count,
    "phrases" (t0_s, t0e_s, ap, alpha_per_s) and "accents" (t1_s, t2_s, aa, beta_per_s);
    numbers rounded to 6 decimals."""
    return _c.commands_json(*_command_args(commands))


def write_commands_json(path: PathLike, commands) -> None:
    _c.write_commands_json(os.fspath(path), *_command_args(commands))


# PitchTier.

def _pitch_tier(t) -> PitchTier:
    return PitchTier(t[0], t[1], t[2], t[3])


def read_pitch_tier(path: PathLike) -> PitchTier:
    """Reads a PitchTier file in any form Praat writes (text, short text, binary; UTF-16
    text too). Raises FormatError for a file that is not a PitchTier, values cut short or
    not numbers, or times that go backwards."""
    return _pitch_tier(_c.read_pitch_tier(os.fspath(path)))


def parse_pitch_tier(data: Union[str, bytes], name: str = "<bytes>") -> PitchTier:
    return _pitch_tier(_c.parse_pitch_tier(_bytes(data), name))


def _bytes(data: Union[str, bytes]) -> bytes:
    return data.encode("utf-8") if isinstance(data, str) else bytes(data)


def _domain(times, xmin, xmax):
    t = np.ascontiguousarray(times, dtype=float)
    lo = float(t.min()) if xmin is None and len(t) else (0.0 if xmin is None else float(xmin))
    hi = float(t.max()) if xmax is None and len(t) else (lo if xmax is None else float(xmax))
    return t, lo, hi


def _tier_args(times, values, xmin, xmax):
    if isinstance(times, PitchTier):
        tier = times
        return (tier.times, tier.values, tier.xmin if xmin is None else xmin,
                tier.xmax if xmax is None else xmax)
    if values is None:
        raise TypeError("values are needed with times")
    return times, values, xmin, xmax


def format_pitch_tier(times, values=None, xmin: Optional[float] = None,
                      xmax: Optional[float] = None) -> str:
    """PitchTier text (Praat's long text format) of a PitchTier or of points (times,
    values); the domain defaults to the tier's, or the first and last time."""
    times, values, xmin, xmax = _tier_args(times, values, xmin, xmax)
    t, lo, hi = _domain(times, xmin, xmax)
    return _c.format_pitch_tier(t, np.ascontiguousarray(values, dtype=float), lo, hi)


def write_pitch_tier(path: PathLike, times, values=None, xmin: Optional[float] = None,
                     xmax: Optional[float] = None) -> None:
    """Writes format_pitch_tier's text; an existing file is replaced only once the new one
    is complete."""
    times, values, xmin, xmax = _tier_args(times, values, xmin, xmax)
    t, lo, hi = _domain(times, xmin, xmax)
    _c.write_pitch_tier(os.fspath(path), t, np.ascontiguousarray(values, dtype=float), lo, hi)


# Praat Pitch.

def _pitch(d: dict) -> PraatPitch:
    return PraatPitch(d["x1"], d["frequency"], d["intensity"], d["strength"], d["dx"],
                      d["xmax"], d["ceiling"])


def read_praat_pitch(path: PathLike) -> PraatPitch:
    """Reads a Praat Pitch file in any form Praat writes: text, short text or binary (and
    UTF-16 text). .f0_contour() converts it to 10 ms frames."""
    return _pitch(_c.read_praat_pitch(os.fspath(path)))


def parse_praat_pitch(data: Union[str, bytes], name: str = "<text>") -> PraatPitch:
    return _pitch(_c.parse_praat_pitch(_bytes(data), name))


# Recordings and the pitch tracker.

def read_wav(path: PathLike) -> Recording:
    """Reads a mono 8- or 16-bit WAV file (44-byte header) with the toolkit's reader."""
    return Recording(*_c.read_wav(os.fspath(path)))


def parse_wav(data: bytes, name: str = "<bytes>") -> Recording:
    return Recording(*_c.parse_wav(bytes(data), name))


def _recording(t) -> Recording:
    samples, rate, bits, cut_short, channels, format_name, channel_note, _plain = t
    return Recording(samples, rate, bits, cut_short, channels, format_name, channel_note)


def read_recording(path: PathLike, channel: int = 0) -> Recording:
    """Reads a recording of any kind the toolkit reads (libsndfile: WAV of any coding and
    chunk order, RF64, AIFF, FLAC, Ogg Vorbis and Opus, MP3, ...) into one channel, as
    wav2f0 and the editor read it: channel 0 averages all channels, channel n (from 1)
    takes that one. A mono 8- or 16-bit WAV file with the plain header is read as
    read_wav reads it. Raises FormatError for a file of no kind it reads or a channel the
    file does not have. Runs without the GIL."""
    return _recording(_c.read_recording(os.fspath(path), int(channel)))


def parse_recording(data: bytes, name: str = "<bytes>", channel: int = 0) -> Recording:
    return _recording(_c.parse_recording(bytes(data), name, int(channel)))


def write_wav(path: PathLike, samples, rate: Optional[int] = None) -> None:
    """Writes mono samples (nominally in [-1, 1]) as a 32-bit float WAV file at rate Hz
    (a Recording brings its own rate); an existing file is replaced only once the new
    one is complete."""
    if isinstance(samples, Recording):
        rate = samples.rate if rate is None else rate
        samples = samples.samples
    if rate is None:
        raise TypeError("write_wav needs the rate")
    _c.write_float_wav(os.fspath(path), np.ascontiguousarray(samples, dtype=float), float(rate))


def track_f0(samples, rate: float, fmin: float = 80.0, fmax: float = 420.0,
             step: float = FRAME_STEP_S) -> F0Contour:
    """F0 of a recording with the built-in tracker, one frame per step (frame k centred on
    k x step), as wav2f0 writes it: F0 (0 unvoiced), voicing, frame peak x 10000 and
    voicing strength. Runs without the GIL."""
    if isinstance(samples, Recording):
        samples = samples.samples
    return _contour(_c.track_f0(np.ascontiguousarray(samples, dtype=float), float(rate),
                                float(fmin), float(fmax), float(step)))
