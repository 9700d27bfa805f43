"""From a folder of recordings to commands, tables, TextGrids, figures and stimuli.

    conturon-batch [options] FOLDER|FILE...

Input: recordings (WAV, FLAC, AIFF, Ogg, MP3, ... anything wav2f0 reads), Praat Pitch or
PitchTier files, or f0_ascii contours; a folder stands for all of them in it and in its
subfolders (sorted by path). Files of one base name (x.wav, x.Pitch, x.f0_ascii) are one
file of the batch. Labels: -l EXT reads x.EXT, --tier N|NAME converts that interval tier
of x.TextGrid with tierconv (into x.lab).

F0: an existing x.f0_ascii (else x.Pitch) beside the file or its outputs is used unless
--redo-f0; otherwise Praat computes it in batch mode as the editor does (To Pitch 0.01 s,
80-400 Hz or --f0-range, Smooth 10), or, without Praat or with --f0 builtin, wav2f0's
tracker. wav2f0 turns a Pitch or a PitchTier into a contour.

Per file, beside it or under --out DIR (mirroring the input tree): x.f0_ascii (and
x.Pitch from Praat), x.PAC, x.<exit>.txt, x.commands.TextGrid, x.commands.tsv and
x.model.PitchTier (written by the extraction), the log x.interpolation.txt, the console
output x.console.txt, with labels x.syl_data.dat; with --figures FMT the figure x.FMT
(Pitchwright --figure), with --resynth the stimulus x.resynth.wav (pwresynth); both need
a recording. In --out (or --tables DIR): commands.tsv (one row per command), files.tsv
(one row per file, failures with their status and last message) and syllables.tsv (the
syllable tables with a header). -l also merges the syllable tables without a header into
one syl_data.dat (--table), first field the base name as given.

A file fails when a step fails (its status and last message are kept), when Conturon
ends with a status other than 0 (2: no phrase or no accent command found) or without its
final "*******total_delta" line, or when its label file is missing; its PAC file and
table are then not installed (an earlier result stays). The others go on. At the end a
summary lists every file; the exit status is 1 when any file failed, 2 for usage errors.
A file name with a line break is a usage error: nothing runs.

Jobs: one per CPU core (-j for another number), on this machine run by this script
without copies. Other machines: -S/--sshlogin and --slf/--sshloginfile go to GNU
parallel (':' is this machine); files are grouped into jobs, sent with rsync, run under
the remote login folder, and the results come back (figures and stimuli are made here).
Remote machines need python3 and rsync, Praat for its F0, and must be able to run this
build (the programs are copied there). --slurm runs the jobs with srun inside the
current allocation (a shared file system). Options of GNU parallel can be given in the
environment variable PARALLEL, the ssh command in PARALLEL_SSH.
"""

import marshal
import math
import os
import select
import sys
import types
import time

# The C module under signal, which would import enum (and re) only to name the signals:
# several milliseconds at every start, before the first file.
import _signal as signal

HERE = os.path.dirname(os.path.abspath(__file__))
# Beside this script in the source tree; in the data folder of an installation.
JOB_SCRIPT = next((p for p in (os.path.join(HERE, "conturon-batch-job"),
                               os.path.join(HERE, "..", "share", "pitchwright",
                                            "conturon-batch-job"))
                   if os.path.isfile(p)), os.path.join(HERE, "conturon-batch-job"))
FILTER_NAME = "accent1Hz.fir"
# Conturon's status for a contour in which it finds no phrase or no accent command.
NO_COMMANDS_STATUS = 2
# What a worker of run_here sends back of each file.
ROW_FIELDS = ("state", "status", "step", "times", "error", "last_line", "phrases", "accents",
              "fb", "frames")
RECORDING_EXTS = {".wav", ".wave", ".flac", ".aif", ".aiff", ".aifc", ".ogg", ".oga",
                  ".opus", ".mp3", ".au", ".snd", ".caf", ".w64", ".rf64", ".nist",
                  ".sph", ".voc"}
CONTOUR_EXTS = {".f0_ascii": "f0", ".pitch": "pitch", ".pitchtier": "pitchtier"}
# Files the road writes that would otherwise be taken for inputs.
OUTPUT_ENDINGS = (".model.pitchtier", ".resynth.wav")
# Where the programs lie in the source tree's build folder.
BUILT = {"Conturon": "extract", "Contura": "extract", "wav2f0": "wav2f0",
         "tierconv": "tierconv", "pacconv": "pacconv", "Pitchwright": "editor/view",
         "pwresynth": "editor/tools"}
SEMITONES_PER_LN = 12 / math.log(2)
# Characters that would split a table cell or row.
TSV_BLANKS = str.maketrans("\t\r\n", "   ")


def which(name):
    """The program name on the PATH, or None."""
    for folder in os.environ.get("PATH", os.defpath).split(os.pathsep):
        path = os.path.join(folder or ".", name)
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    return None


def find_program(name, env=None):
    """A program of the toolkit: $env, beside this script (an installation's binary
    folder), in the source tree's build folder, on the PATH."""
    if env and os.environ.get(env):
        return os.environ[env]
    for p in (os.path.join(HERE, name), os.path.join(HERE, "..", "build", BUILT[name], name)):
        if os.path.isfile(p) and os.access(p, os.X_OK):
            return os.path.normpath(p)
    return which(name) or os.path.join(HERE, name)


def load_job_module():
    # The job script has no .py ending: loaded by its path, its compiled code kept as for
    # any module (where the folder can be written).
    from importlib.machinery import SourceFileLoader
    loader = SourceFileLoader("conturon_batch_job", JOB_SCRIPT)
    module = types.ModuleType(loader.name)
    module.__file__, module.__loader__ = JOB_SCRIPT, loader
    exec(loader.get_code(loader.name), module.__dict__)
    return module


def parse_int(text):
    """The integer at the start of text, as Conturon reads its entry and exit points."""
    text = text.lstrip()
    sign = text[:1] if text[:1] in "+-" else ""
    digits = text[len(sign):]
    end = next((k for k, c in enumerate(digits) if not ("0" <= c <= "9")), len(digits))
    return int(sign + digits[:end]) if end else 0


def _option(*flags, **keywords):
    return flags, keywords


def option_table():
    """The options, as argparse's add_argument takes them: (flags, keywords) pairs."""
    return [
        _option("paths", nargs="*", metavar="FOLDER|FILE",
                help="recordings, Pitch, PitchTier or f0_ascii files, or folders of them"),
        _option("--from", dest="from_file", metavar="LIST",
                help="read more paths from LIST, one per line ('-': standard input)"),
        _option("-l", "--label-ext", metavar="EXT",
                help="label file extension: x.EXT goes with x"),
        _option("--tier", metavar="N|NAME",
                help="labels from this interval tier of x.TextGrid (number from 1, or name)"),
        _option("--mode", choices=("default", "refined", "contura"), default="refined",
                help="extraction: default (Conturon), refined (Conturon --refined, the "
                     "most accurate; the default) or contura (Contura, with falls)"),
        _option("--f0", choices=("praat", "builtin"),
                help="F0 of recordings by Praat (the default when it is installed) or by "
                     "wav2f0's built-in tracker"),
        _option("--f0-range", nargs=2, metavar=("MIN", "MAX"), default=["80", "400"],
                help="F0 range in Hz (default 80 400)"),
        _option("--redo-f0", action="store_true",
                help="compute F0 again even where x.f0_ascii or x.Pitch exists"),
        _option("--out", metavar="DIR",
                help="write the results under DIR, mirroring the input tree, and the "
                     "corpus tables into DIR (default: beside each file, no tables)"),
        _option("--tables", metavar="DIR", help="write the corpus tables into DIR"),
        _option("--figures", choices=("pdf", "svg", "png"),
                help="a figure of each recording with its model (Pitchwright --figure)"),
        _option("--resynth", action="store_true",
                help="each recording resynthesised with its model (pwresynth): x.resynth.wav"),
        _option("--entry", default="0", help="Conturon's entry point (default 0)"),
        _option("--exit", default="4", help="Conturon's exit point (default 4)"),
        _option("--error", default="0.0001",
                help="convergence threshold (default 0.0001)"),
        _option("--fb", default="auto", help="base frequency in Hz, or auto (default)"),
        _option("--alpha", default="2", help="phrase time constant in 1/s (default 2)"),
        _option("-j", "--jobs", metavar="N",
                help="jobs per machine (default: one per core)"),
        _option("-S", "--sshlogin", action="append", default=[], metavar="LOGIN",
                help="GNU parallel's --sshlogin (repeatable; ':' is this machine)"),
        _option("--slf", "--sshloginfile", dest="slf", action="append", default=[],
                metavar="FILE", help="GNU parallel's --sshloginfile (repeatable)"),
        _option("--slurm", action="store_true",
                help="run the jobs with srun in the current Slurm allocation"),
        _option("--resume", action="store_true",
                help="skip files whose PAC file is newer than their input"),
        _option("--table", default="syl_data.dat", metavar="FILE",
                help="merged syllable table (default: syl_data.dat here); "
                     "replaced, written only with labels"),
        _option("--remote-dir", metavar="NAME",
                help="the work folder under the login folder of other machines "
                     "(default: .conturon-batch-HOST-RANDOM); removed at the end"),
        _option("--version", action="store_true",
                help="print the name and version and exit"),
        _option("--conturon", default=find_program("Conturon", "CONTURON"), metavar="PATH",
                help="the Conturon program (default: beside this script, this build's, "
                     "or on the PATH; Contura and the other programs beside it)"),
        _option("--praat", default=which("praat"), metavar="PATH",
                help="the Praat program (default: praat on the PATH)"),
        _option("--filter", metavar="PATH",
                help="the filter file (default: beside Conturon, else here)"),
    ]


def terminal_columns():
    """The width of the terminal as the help text takes it ($COLUMNS, else the terminal's,
    else 80), found without the shutil module, which argparse would import for it."""
    try:
        columns = int(os.environ.get("COLUMNS", ""))
    except ValueError:
        columns = 0
    if columns <= 0:
        try:
            columns = os.get_terminal_size(sys.__stdout__.fileno()).columns
        except (AttributeError, ValueError, OSError):
            columns = 0
    return columns or 80


def full_parser(table):
    """The argparse parser of the options: for help, usage errors and the forms that
    quick_parse leaves to it."""
    import argparse

    class HelpFormatter(argparse.RawDescriptionHelpFormatter):
        def __init__(self, prog):
            super().__init__(prog, width=terminal_columns() - 2)

    p = argparse.ArgumentParser(
        prog="conturon-batch",
        description=__doc__.split("\n\n", 2)[2],
        formatter_class=HelpFormatter,
        usage="%(prog)s [options] FOLDER|FILE...")
    for flags, keywords in table:
        p.add_argument(*flags, **keywords)
    return p


def quick_parse(argv, table):
    """The arguments as argparse would read them, for the plain forms a batch is started
    with: options written in full (a value after "=" or as the next argument; short ones
    also joined to it), one run of paths. None for anything else (help, an abbreviation,
    an unknown option, a value that starts with "-" or is not among the choices, "--"):
    argparse then reads them and tells what is wrong. Spares importing argparse, and
    with it re and enum, at every start."""
    values, options = {}, {}
    for flags, keywords in table:
        if not flags[0].startswith("-"):
            values[flags[0]] = []
            continue
        long_names = [f for f in flags if f.startswith("--")]
        dest = keywords.get("dest") or long_names[0][2:].replace("-", "_")
        action = keywords.get("action", "store")
        default = keywords.get("default", False if action == "store_true" else None)
        values[dest] = list(default) if isinstance(default, list) else default
        for f in flags:
            options[f] = (dest, action, keywords.get("nargs"), keywords.get("choices"))
    paths_ended = False
    k = 0
    while k < len(argv):
        arg = argv[k]
        k += 1
        if arg == "-" or not arg.startswith("-"):
            if paths_ended:
                return None
            values["paths"].append(arg)
            continue
        paths_ended = bool(values["paths"])
        if arg.startswith("--"):
            name, eq, rest = arg.partition("=")
            joined = rest if eq else None
        else:
            name, rest = arg[:2], arg[2:]
            if "=" in rest:
                return None
            joined = rest or None
        if name not in options:
            return None
        dest, action, nargs, choices = options[name]
        if action == "store_true":
            if joined is not None:
                return None
            values[dest] = True
            continue
        count = nargs or 1
        if joined is not None:
            if count != 1:
                return None
            given = [joined]
        else:
            given = argv[k:k + count]
            if len(given) < count or any(g.startswith("-") for g in given):
                return None
            k += count
        if choices and any(g not in choices for g in given):
            return None
        value = given if nargs else given[0]
        if action == "append":
            values[dest].append(value)
        else:
            values[dest] = value
    return types.SimpleNamespace(**values)


def parse_args(argv):
    """The arguments and the function that ends the batch with a usage error."""
    table = option_table()
    parser = []

    def error(message):
        if not parser:
            parser.append(full_parser(table))
        parser[0].error(message)

    a = quick_parse(argv, table)
    if a is None:
        parser.append(full_parser(table))
        a = parser[0].parse_args(argv)
    if a.label_ext is not None and (a.label_ext == "" or "/" in a.label_ext):
        error("the label extension must be a file name extension, such as lab")
    if a.tier is not None:
        if a.label_ext not in (None, "lab"):
            error("--tier converts the tier into x.lab; -l takes no other extension then")
        if a.tier == "":
            error("--tier takes a number from 1 or a tier name")
        a.label_ext = "lab"
    if a.remote_dir is not None and (a.remote_dir in ("", ".", "..") or "/" in a.remote_dir):
        error("--remote-dir takes a folder name, without /")
    if a.resume and parse_int(a.entry) in (2, 3, 4):
        error("--resume runs full runs only; entry points 2, 3 and 4 read the PAC file")
    for v in a.f0_range:
        try:
            ok = float(v) > 0
        except ValueError:
            ok = False
        if not ok:
            error(f"--f0-range takes two frequencies in Hz, got {v}")
    if float(a.f0_range[0]) >= float(a.f0_range[1]):
        error("--f0-range: MIN must lie below MAX")
    if a.slurm and (a.sshlogin or a.slf):
        error("--slurm takes the machines of the allocation; leave out -S and --slf")
    if a.f0 is None:
        a.f0 = "praat" if a.praat else "builtin"
    elif a.f0 == "praat" and not a.praat:
        error("--f0 praat: Praat not found (give --praat)")
    return a, error


class Item:
    """One file of the batch: its input files by kind, and where its results go."""

    def __init__(self, path, kind, out_base):
        self.path = path  # as given (or found in a folder)
        self.name = os.path.basename(path)
        dot = self.name.rfind(".")
        self.stem = self.name[:dot] if dot > 0 else self.name
        self.base = path[:len(path) - len(self.name)] + self.stem  # path without extension
        self.out_base = out_base if out_base is not None else self.base
        self.inputs = {kind: path}
        self.state = "pending"  # pending, done, failed, skipped
        self.status = None
        self.step = None
        self.last_line = ""
        self.error = None
        self.phrases = None
        self.accents = None
        self.fb = None
        self.frames = None
        self.times = {}

    def file(self, suffix):
        """A result file."""
        return self.out_base + suffix

    def main_input(self):
        for k in ("recording", "f0", "pitch", "pitchtier"):
            if k in self.inputs:
                return k, self.inputs[k]
        return None, None


def kind_of(name):
    low = name.lower()
    if low.endswith(OUTPUT_ENDINGS):
        return None
    ext = os.path.splitext(low)[1]
    if ext in RECORDING_EXTS:
        return "recording"
    return CONTOUR_EXTS.get(ext)


def walk(folder, skip):
    """The input files under folder, sorted by path; hidden folders and skip left out."""
    found = []
    for root, dirs, files in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and
                         os.path.realpath(os.path.join(root, d)) != skip)
        found += [os.path.join(root, n) for n in files if kind_of(n)]
    return sorted(found)


def mirrored(path, top):
    """The path of a file's results under --out, relative to its folder argument top
    (or to the current folder when given as a file and inside it)."""
    if top is not None:
        rel = os.path.relpath(path, top)
    else:
        rel = os.path.normpath(path)
        if os.path.isabs(rel) or rel.startswith(".." + os.sep) or rel == "..":
            rel = os.path.basename(path)
    return rel


def collect(args):
    paths = list(args.paths)
    if args.from_file:
        f = sys.stdin if args.from_file == "-" else open(args.from_file, encoding="utf-8",
                                                          errors="surrogateescape")
        with f:
            paths += [line.rstrip("\r\n") for line in f if line.strip()]
    skip = os.path.realpath(args.out) if args.out else None
    items, by_key, real_folders = [], {}, {}
    for p in paths:
        if os.path.isdir(p):
            found = [(f, p, True) for f in walk(p, skip)]
        else:
            found = [(p, None, False)]
        for f, top, grouped in found:
            kind = kind_of(os.path.basename(f)) or "f0"
            out_base = None
            if args.out:
                rel = mirrored(f, top)
                out_base = os.path.join(args.out, rel[:len(rel) - len(os.path.basename(rel))] +
                                        Item(f, kind, None).stem)
            item = Item(f, kind, out_base)
            folder = os.path.dirname(f) or "."
            real = real_folders.get(folder)
            if real is None:
                real = real_folders[folder] = os.path.realpath(folder)
            key = os.path.join(real, item.stem)
            known = by_key.get(key)
            if known is not None and grouped and kind not in known.inputs:
                known.inputs[kind] = f
                if kind == "recording":  # the recording names the file in the tables
                    known.path, known.name = f, item.name
                continue
            if known is not None:
                print(f"conturon-batch: {f}: same base name as an earlier file, left out",
                      file=sys.stderr)
                continue
            by_key[key] = item
            items.append(item)
    return items


# What str.splitlines() splits at: a line reader may take any of these for a line end.
LINE_BREAKS = "\n\r\v\f\x1c\x1d\x1e\x85\u2028\u2029"


def has_line_break(path):
    return any(c in LINE_BREAKS for c in path)


def shown(path):
    """The path for a message, its line breaks written as escapes."""
    out = []
    for c in path:
        if c not in LINE_BREAKS:
            out.append(c)
        elif ord(c) < 0x100:
            out.append(f"\\x{ord(c):02x}")
        else:
            out.append(f"\\u{ord(c):04x}")
    return "".join(out)


def mtime(path):
    try:
        return os.stat(path).st_mtime_ns
    except OSError:
        return None


def input_size(item):
    try:
        return os.stat(item.main_input()[1]).st_size
    except (OSError, TypeError):
        return None


def read_exactly(fd, size):
    """size bytes from fd, fewer only at its end."""
    data = b""
    while len(data) < size:
        part = os.read(fd, size - len(data))
        if not part:
            break
        data += part
    return data


def empty(folder):
    """Removes what is in folder."""
    for e in os.scandir(folder):
        if e.is_dir(follow_symlinks=False):
            import shutil
            shutil.rmtree(e.path, ignore_errors=True)
        else:
            os.unlink(e.path)


def scratch_file(path):
    """A file to read and write, in memory where the system has such files (else at
    path, removed at once), that programs can write into."""
    if hasattr(os, "memfd_create"):
        try:
            return open(os.memfd_create(os.path.basename(path)), "w+b")
        except OSError:
            pass
    f = open(path, "w+b")
    os.unlink(path)
    return f


def temp_dir():
    """The folder for temporary files ($TMPDIR, else /tmp)."""
    return os.environ.get("TMPDIR") or "/tmp"


def make_folder(prefix):
    """A new folder, only for this user, named prefix and a random part."""
    for _ in range(100):
        path = prefix + os.urandom(6).hex()
        try:
            os.mkdir(path, 0o700)
            return path
        except FileExistsError:
            continue
    raise FileExistsError(f"no free name for {prefix}*")


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def write_replacing(dest, chunks):
    """Writes dest through a temporary file in its folder, renamed when complete."""
    import tempfile
    folder = os.path.dirname(dest) or "."
    fd, tmp = tempfile.mkstemp(dir=folder, prefix="." + os.path.basename(dest) + ".")
    try:
        with os.fdopen(fd, "wb") as out:
            for c in chunks:
                out.write(c)
        os.chmod(tmp, 0o666 & ~current_umask())
        os.replace(tmp, dest)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


def install(src, dest):
    """Moves src to dest: a rename on the same file system, else a copy through a
    temporary name."""
    try:
        os.replace(src, dest)
        return
    except OSError:
        pass
    with open(src, "rb") as f:
        write_replacing(dest, iter(lambda: f.read(1 << 16), b""))


def read_pac(path):
    """(phrases, accents, Fb, frames) from the header of a PAC file."""
    try:
        with open(path, "rb") as f:
            lines = f.read().split(b"\n")
        return int(lines[7]), int(lines[8]), float(lines[9]), int(lines[6])
    except (OSError, ValueError, IndexError):
        return None, None, None, None


def pac_complete(path):
    """Whether the PAC file holds all the commands its header counts: one that a crash cut
    short (the batch's files are not synced to disk) makes its file run again."""
    try:
        with open(path, "rb") as f:
            data = f.read()
        lines = data.split(b"\n")
        commands = int(lines[7]) + int(lines[8])
    except (OSError, ValueError, IndexError):
        return False
    return data.endswith(b"\n") and sum(1 for line in lines[13:] if line.strip()) >= commands


def read_console(item, text, final_lines):
    """The last line and final error of a run's console text (final_lines: the job
    module's)."""
    lines = [line for line in text.splitlines() if line.strip()]
    item.last_line = lines[-1].strip() if lines else ""
    finals = final_lines(text)
    item.error = finals[-1][0] if finals else None


def read_joblog(path):
    """Job number -> (exit value, host) from GNU parallel's job log."""
    jobs = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            next(f, None)
            for line in f:
                cols = line.rstrip("\n").split("\t")
                if len(cols) >= 9 and cols[0].isdigit():
                    value = int(cols[6]) if cols[6].lstrip("-").isdigit() else None
                    jobs[int(cols[0])] = (value, cols[1])
    except OSError:
        pass
    return jobs


def usable_cores():
    """The cores this process may run on (fewer than the machine's under taskset or a
    cgroup)."""
    try:
        return len(os.sched_getaffinity(0)) or 1
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def slurm_tasks():
    """The number of tasks the allocation can run at once."""
    if os.environ.get("SLURM_NTASKS", "").isdigit():
        return int(os.environ["SLURM_NTASKS"])
    import re
    total = 0
    for part in os.environ.get("SLURM_JOB_CPUS_PER_NODE", "").split(","):
        m = re.fullmatch(r"(\d+)(?:\(x(\d+)\))?", part.strip())
        if m:
            total += int(m.group(1)) * int(m.group(2) or 1)
    return total or 1


class Progress:
    """A bar on standard error when it is a terminal."""

    def __init__(self, total):
        self.total, self.done = total, 0
        self.on = sys.stderr.isatty() and total > 0

    def step(self):
        self.done += 1
        if self.on:
            width = 40
            full = width * self.done // self.total
            sys.stderr.write(f"\r[{'#' * full}{'.' * (width - full)}] "
                             f"{self.done}/{self.total}")
            if self.done == self.total:
                sys.stderr.write("\n")
            sys.stderr.flush()


class Batch:
    def __init__(self, args, items):
        self.args = args
        self.items = items
        self.table_suffix = f".{parse_int(args.exit)}.txt"
        folder = os.path.dirname(os.path.abspath(args.conturon))
        if args.mode == "contura":
            contura = os.path.join(folder, "Contura")
            self.extractor = contura if os.path.isfile(contura) else find_program("Contura")
        else:
            self.extractor = args.conturon
        self.mode_options = ["--refined"] if args.mode == "refined" else []

        def tool(name):
            beside = os.path.join(folder, name)
            return beside if os.path.isfile(beside) else find_program(name)
        self.tools = {"conturon": self.extractor, "wav2f0": tool("wav2f0"),
                      "tierconv": tool("tierconv"), "pacconv": tool("pacconv"),
                      "pitchwright": tool("Pitchwright"), "pwresynth": tool("pwresynth"),
                      "praat": args.praat, "filter": self.filter_path()}
        # The extraction finds the filter beside itself: no link into each work folder.
        beside = os.path.join(os.path.dirname(os.path.abspath(self.extractor)), FILTER_NAME)
        try:
            if os.path.samefile(self.tools["filter"], beside):
                self.tools["filter"] = None
        except OSError:
            pass
        self.tables_dir = args.tables or args.out
        self.job = load_job_module()
        self.interrupted = False
        self.folders = set()  # result folders made

    def filter_path(self):
        if self.args.filter:
            return self.args.filter
        folder = os.path.dirname(os.path.abspath(self.args.conturon))
        beside = os.path.join(folder, FILTER_NAME)
        installed = os.path.join(folder, "..", "share", "pitchwright", FILTER_NAME)
        if not os.path.isfile(beside) and os.path.isfile(installed):
            return os.path.normpath(installed)
        return beside if os.path.isfile(beside) else FILTER_NAME

    def needed_tools(self):
        """Programs the batch needs, by what its files ask for: (name, path) pairs."""
        need = [("Conturon" if self.args.mode != "contura" else "Contura", self.extractor)]
        kinds = {k for item in self.items for k in item.inputs}
        if kinds & {"recording", "pitch", "pitchtier"}:
            need.append(("wav2f0", self.tools["wav2f0"]))
        if self.args.tier is not None:
            need.append(("tierconv", self.tools["tierconv"]))
        if self.args.figures and "recording" in kinds:
            need.append(("Pitchwright", self.tools["pitchwright"]))
        if self.args.resynth and "recording" in kinds:
            need.append(("pwresynth", self.tools["pwresynth"]))
        return need

    def settings(self):
        a = self.args
        return {"mode_options": self.mode_options, "outputs": True, "entry": a.entry,
                "exit": a.exit, "error": a.error, "fb": a.fb, "alpha": a.alpha,
                "label_ext": a.label_ext, "tier": a.tier, "f0_method": a.f0,
                "f0_min": a.f0_range[0], "f0_max": a.f0_range[1], "figures": a.figures,
                "resynth": a.resynth}

    def entry_of(self, item, key):
        """The job entry of an item: which input to use for each step."""
        a = self.args
        e = {"key": key, "stem": item.stem}
        kind, path = item.main_input()
        e[kind] = path

        def existing(k, suffix):
            for c in (item.inputs.get(k), item.out_base + suffix, item.base + suffix):
                if c and os.path.isfile(c):
                    return c
            return None
        if kind != "f0" and not a.redo_f0:
            # An existing contour (beside the results or the input) first, then a Pitch.
            f0 = existing("f0", ".f0_ascii")
            pitch = existing("pitch", ".Pitch") if kind == "recording" else None
            if f0:
                e["f0"] = f0
            elif pitch:
                e["pitch"] = pitch
        if a.tier is not None:
            for c in (item.base + ".TextGrid", item.base + ".textgrid"):
                if os.path.isfile(c):
                    e["textgrid"] = c
                    break
        if a.label_ext is not None and "textgrid" not in e:
            labels = item.base + "." + a.label_ext
            if os.path.isfile(labels):
                e["labels"] = labels
        if parse_int(a.entry) in (2, 3, 4) and os.path.isfile(item.file(".PAC")):
            e["pac"] = item.file(".PAC")
        return e

    def finish(self, item, work, result):
        """Installs the results of one file from its work folder."""
        item.status = result.get("status")
        item.step = result.get("step")
        item.times = result.get("times", {})
        text = ""
        if not result.get("message"):
            try:
                with open(os.path.join(work, "console.txt"), encoding="utf-8",
                          errors="replace") as f:
                    text = f.read()
            except OSError:
                pass
        item.error = result.get("error")
        item.last_line = result.get("message", "")
        ok = bool(result.get("ok"))
        if item.step == "extract" and item.status == NO_COMMANDS_STATUS:
            item.last_line = "no phrase or no accent command found"
        if ok and self.args.label_ext is not None and not result.get("labels_found"):
            ok = False
            label = item.base + "." + self.args.label_ext
            item.last_line = f"label file {label} is missing"
        stem = item.stem
        # The contour the road made goes beside the results at once: it is the F0 of the
        # recording, whatever happened later.
        keep = [(stem + ".Pitch", ".Pitch"), (stem + ".f0_ascii", ".f0_ascii")]
        keep += [("interpolation.txt", ".interpolation.txt")]
        # A figure or stimulus that failed leaves the commands in place; the file fails.
        if ok or (result.get("extracted") and item.step in ("figure", "resynth")):
            keep += [(stem + ".PAC", ".PAC"), (stem + self.table_suffix, self.table_suffix),
                     ("syl_data.dat", ".syl_data.dat"),
                     (stem + ".commands.TextGrid", ".commands.TextGrid"),
                     (stem + ".commands.tsv", ".commands.tsv"),
                     (stem + ".model.PitchTier", ".model.PitchTier")]
            if self.args.tier is not None:
                keep.append((stem + ".lab", ".lab"))
            if self.args.figures:
                keep.append((stem + "." + self.args.figures, "." + self.args.figures))
            if self.args.resynth:
                keep.append((stem + ".resynth.wav", ".resynth.wav"))
        try:
            folder = os.path.dirname(item.out_base) or "."
            if folder not in self.folders:
                os.makedirs(folder, exist_ok=True)
                self.folders.add(folder)
            # Files the steps wrote, not the links to the inputs.
            made = {e.name for e in os.scandir(work) if e.is_file(follow_symlinks=False)}
            for name, suffix in keep:
                if name in made:
                    install(os.path.join(work, name), item.file(suffix))
            install(os.path.join(work, "console.txt"), item.file(".console.txt"))
        except OSError as e:
            ok = False
            item.last_line = f"results not written: {e}"
        item.state = "done" if ok else "failed"
        if ok or result.get("extracted"):
            item.phrases, item.accents, item.fb, item.frames = read_pac(item.file(".PAC"))
        elif not item.last_line:
            item.last_line = last_line_of(text) or "no output"

    def run(self):
        todo = []
        for item in self.items:
            pac = mtime(item.file(".PAC")) if self.args.resume else None
            inputs = [mtime(p) for p in item.inputs.values()] if pac is not None else []
            if (pac is not None and all(t is not None and pac > t for t in inputs)
                    and pac_complete(item.file(".PAC"))):
                item.state = "skipped"
                item.phrases, item.accents, item.fb, item.frames = read_pac(item.file(".PAC"))
                try:
                    with open(item.file(".console.txt"), encoding="utf-8",
                              errors="replace") as f:
                        read_console(item, f.read(), self.job.final_lines)
                except OSError:
                    pass
            else:
                todo.append((len(todo) + 1, item))
        if not todo:
            return
        old = signal.signal(signal.SIGTERM, interrupt)
        try:
            if self.args.sshlogin or self.args.slf:
                self.run_remote(todo)
            elif self.args.slurm:
                self.run_slurm(todo)
            else:
                self.run_here(todo)
        except KeyboardInterrupt:
            self.interrupted = True
        finally:
            signal.signal(signal.SIGTERM, old)
        if self.interrupted:
            print("conturon-batch: interrupted", file=sys.stderr)
        for _, item in todo:
            if item.state == "pending":
                item.state = "failed"
                item.last_line = item.last_line or "not run"

    def stage_folder(self, shared):
        """The folder of the jobs' files: in --out (results move there by renaming), or,
        for a shared file system, here; otherwise the temporary folder."""
        where = self.args.out if self.args.out else ("." if shared else None)
        if where:
            os.makedirs(where, exist_ok=True)
        return os.path.abspath(make_folder(os.path.join(where or temp_dir(), ".conturon-batch-")))

    def run_here(self, todo):
        """Every file on this machine. Worker processes (one a core, forked from this one)
        each take the next file as soon as their last one ends, run its steps in their own
        work folder, install its results and send its row back; this process hands out
        the files, the longest first, and keeps the rows and the progress bar."""
        stage = self.stage_folder(False)
        job = {"tools": self.tools, "settings": self.settings()}
        progress = Progress(len(todo))
        workers = int(self.args.jobs) if self.args.jobs and self.args.jobs.isdigit() else 0
        workers = min(workers or usable_cores(), len(todo))
        # The longest first: the last files to end are short ones.
        order = sorted(range(len(todo)), key=lambda k: -(input_size(todo[k][1]) or 0))
        order.reverse()
        signals = [0]
        workers_of = {}  # result pipe -> [process id, task pipe (None: told to stop), file]
        poller = select.poll()

        def stop(signum, frame):
            signals[0] += 1
            if signals[0] > 1:  # a second time: the running files end now
                for pid, _, _ in workers_of.values():
                    try:
                        if pid:
                            os.kill(pid, signal.SIGTERM)
                    except OSError:
                        pass

        def hand_out(w):
            """The next file to worker w, or the end of its work."""
            if w[1] is None:
                return
            if order and not signals[0]:
                w[2] = order.pop()
                try:
                    os.write(w[1], w[2].to_bytes(4, "little"))
                    return
                except BrokenPipeError:  # the worker ended: its end comes next
                    order.append(w[2])
                    w[2] = None
            os.close(w[1])
            w[1] = None

        old = [signal.signal(s, stop) for s in (signal.SIGINT, signal.SIGTERM)]
        first = None
        try:
            # All pipes first, each worker's first file in its pipe: the workers then start
            # one another (see start_workers) and take it at once.
            pipes = [os.pipe() + os.pipe() for _ in range(workers)]
            for task_r, task_w, result_r, result_w in pipes:
                workers_of[result_r] = [None, task_w, None]
                poller.register(result_r, select.POLLIN)
                hand_out(workers_of[result_r])
            sys.stdout.flush()
            sys.stderr.flush()
            first = self.start_workers(0, workers - 1, pipes, todo, job, stage)
            for task_r, _, _, result_w in pipes:
                os.close(task_r)
                os.close(result_w)
            left = set(workers_of)
            while left:
                # Restarted after a signal (its handler only counts it).
                for fd, _ in poller.poll():
                    w = workers_of[fd]
                    head = read_exactly(fd, 4)
                    row = read_exactly(fd, int.from_bytes(head, "little")) if head else b""
                    if not row:  # the worker ended
                        poller.unregister(fd)
                        left.discard(fd)
                        w[2] = None
                        if w[1] is not None:
                            os.close(w[1])
                            w[1] = None
                        continue
                    row = marshal.loads(row)
                    if "pid" in row:  # a worker's first word: who it is
                        w[0] = row["pid"]
                        continue
                    item = todo[w[2]][1]
                    for name, value in row.items():
                        setattr(item, name, value)
                    progress.step()
                    hand_out(w)
        finally:
            for fd, w in workers_of.items():
                if w[1] is not None:  # an error of this script: the running files end first
                    os.close(w[1])
                os.close(fd)
            if first is not None:
                os.waitpid(first, 0)  # the others are its descendants
            for s, handler in zip((signal.SIGINT, signal.SIGTERM), old):
                signal.signal(s, handler)
            try:
                os.rmdir(stage)
            except OSError:
                import shutil
                shutil.rmtree(stage, ignore_errors=True)
        if signals[0]:
            self.interrupted = True

    def start_workers(self, n, last, pipes, todo, job, stage):
        """Forks worker n, which first forks workers n + 1 ... last in turn (by halves, so
        that the last of many starts after a few forks, not after all of them), then
        keeps only its own pipes and works. Returns the process id of worker n."""
        pid = os.fork()
        if pid:
            return pid
        code = 1
        try:
            lo = n + 1
            while lo <= last:
                half = (last - lo + 2) // 2
                self.start_workers(lo, lo + half - 1, pipes, todo, job, stage)
                lo += half
            task_r, _, _, result_w = pipes[n]
            for fds in pipes:
                for fd in fds:
                    if fd not in (task_r, result_w):
                        os.close(fd)
            self.work_here(todo, job, os.path.join(stage, str(n)), task_r, result_w)
            code = 0
        except BaseException:
            import traceback
            traceback.print_exc()
        finally:
            sys.stderr.flush()
            os._exit(code)

    def work_here(self, todo, job, work, tasks, results):
        """A worker of run_here: runs the files whose numbers come from tasks, one after
        the other in work, and writes each one's row to results."""
        running = [None]

        def stop(signum, frame):
            # The first interrupt only ends the handing out of files (in run_here).
            if signum == signal.SIGTERM and running[0] is not None:
                try:
                    os.kill(running[0], signal.SIGTERM)
                except OSError:
                    pass

        for s in (signal.SIGINT, signal.SIGTERM):
            signal.signal(s, stop)
        os.mkdir(work)
        scratch = [scratch_file(work + "." + k) for k in ("out", "err")]
        devnull = os.open(os.devnull, os.O_RDONLY)
        # The extraction runs file after file in one process of this worker.
        server = self.job.Server()

        def send(row):
            row = marshal.dumps(row)
            message = memoryview(len(row).to_bytes(4, "little") + row)
            while message:
                message = message[os.write(results, message):]

        send({"pid": os.getpid()})
        while True:
            head = read_exactly(tasks, 4)
            if len(head) < 4:
                break
            n, item = todo[int.from_bytes(head, "little")]
            road = self.job.entry_road(self.entry_of(item, str(n)), job, work)
            try:
                step = next(road)
                while True:
                    served = step.name == "extract" and server.usable
                    try:
                        running[0] = (server.start_step if served else self.job.start_step)(
                            step, work, scratch, devnull)
                    except self.job.StepFailed as e:
                        step = road.throw(e)
                        continue
                    if served:
                        code = server.wait()
                    else:
                        code = os.waitstatus_to_exitcode(os.waitpid(running[0], 0)[1])
                    running[0] = None
                    if code is not None:  # else the step again, by a program of its own
                        step = road.send(self.job.end_step(step, code, scratch))
            except StopIteration as done:
                self.finish(item, work, done.value)
            empty(work)
            send({name: getattr(item, name) for name in ROW_FIELDS})
        server.close()
        for f in scratch:
            f.close()
        os.close(devnull)
        os.rmdir(work)

    def groups(self, todo, slots):
        """Files in groups: about four jobs per slot, at most 32 files a job."""
        size = max(1, min(32, math.ceil(len(todo) / (4 * max(1, slots)))))
        return [todo[i:i + size] for i in range(0, len(todo), size)]

    def run_remote(self, todo):
        """Jobs of grouped files through GNU parallel, their files sent over rsync."""
        import io
        import json
        import shutil
        import socket
        import subprocess
        import tarfile
        a = self.args
        stage = make_folder(os.path.join(temp_dir(), "conturon-batch-"))
        try:
            rel = a.remote_dir or ".conturon-batch-%s-%s" % (
                socket.gethostname(), os.path.basename(stage)[len("conturon-batch-"):])
            root = os.path.join(stage, rel)
            os.mkdir(root)
            tools = {}
            for name, path in self.needed_tools():
                shutil.copy(path, os.path.join(root, name))
                tools[{"Conturon": "conturon", "Contura": "conturon"}.get(name, name.lower())] = \
                    name
            shutil.copy(self.filter_path(), os.path.join(root, FILTER_NAME))
            tools["filter"] = FILTER_NAME
            tools["praat"] = "praat"
            shutil.copy(JOB_SCRIPT, os.path.join(root, "conturon-batch-job"))
            slots = (int(a.jobs) if a.jobs and a.jobs.isdigit() else 0) or usable_cores()
            groups = self.groups(todo, slots * max(1, len(a.sshlogin) + len(a.slf)))
            settings = self.settings()
            settings.update(figures=None, resynth=False)  # made here afterwards
            for g, group in enumerate(groups, 1):
                d = os.path.join(root, str(g))
                os.mkdir(d)
                entries = []
                with tarfile.open(os.path.join(d, "in.tar"), "w") as tar:
                    for n, item in group:
                        e = self.entry_of(item, str(n))
                        for k in ("recording", "f0", "pitch", "pitchtier", "textgrid",
                                  "labels", "pac"):
                            if e.get(k):
                                arc = f"{n}/{k}{os.path.splitext(e[k])[1]}"
                                tar.add(e[k], arcname=arc, recursive=False)
                                e[k] = arc
                        entries.append(e)
                    data = json.dumps({"tools": tools, "settings": settings,
                                       "entries": entries, "phases": ["road"]}).encode()
                    info = tarfile.TarInfo("job.json")
                    info.size, info.mode = len(data), 0o644
                    tar.addfile(info, io.BytesIO(data))
            jobs_file = os.path.join(stage, "jobs")
            with open(jobs_file, "w") as f:
                f.writelines(f"{g}\n" for g in range(1, len(groups) + 1))
            cmd = ["parallel", "--joblog", os.path.join(stage, "joblog"), "-a", jobs_file]
            if a.jobs:
                cmd += ["--jobs", a.jobs]
            if sys.stderr.isatty():
                cmd.append("--bar")
            for s in a.sshlogin:
                cmd += ["--sshlogin", s]
            for s in a.slf:
                cmd += ["--sshloginfile", s]
            # rel is the work folder on every machine: under the login folder on remote
            # ones, under stage on this one. "/./" makes the transfers relative to it.
            base = os.path.join(stage, rel) + "/./"
            cmd += ["--workdir", rel, "--cleanup"]
            for f in sorted(os.listdir(root)):
                if os.path.isfile(os.path.join(root, f)):
                    cmd += ["--basefile", base + f]
            cmd += ["--transferfile", base + "{}/in.tar", "--return", base + "{}/out.tar"]
            # The only argument of a job is its number: no file name reaches a shell.
            cmd += ["python3", "./conturon-batch-job", "{}"]
            done = set()
            try:
                proc = subprocess.Popen(cmd, cwd=stage, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, text=True)
            except OSError as e:
                sys.exit(f"conturon-batch: cannot start GNU parallel: {e}")
            try:
                # A job prints its number once its results are here: install them at once.
                for line in proc.stdout:
                    g = line.strip()
                    if g.isdigit() and 1 <= int(g) <= len(groups) and g not in done:
                        done.add(g)
                        self.finish_group(root, g, groups[int(g) - 1])
                proc.wait()
            except KeyboardInterrupt:
                proc.terminate()
                proc.wait()
                self.interrupted = True
            jobs = read_joblog(os.path.join(stage, "joblog"))
            for g in range(1, len(groups) + 1):
                if str(g) in done:
                    continue
                if os.path.isfile(os.path.join(root, str(g), "out.tar")):
                    self.finish_group(root, str(g), groups[g - 1])
                    continue
                status, host = jobs.get(g, (None, None))
                for n, item in groups[g - 1]:
                    item.state, item.status = "failed", status
                    item.last_line = f"no results came back from {host}" if host else "not run"
        finally:
            shutil.rmtree(stage, ignore_errors=True)

    def finish_group(self, root, g, group):
        import json
        import shutil
        import tarfile
        folder = os.path.join(root, g, "res")
        try:
            with tarfile.open(os.path.join(root, g, "out.tar")) as tar:
                for m in tar:
                    parts = m.name.split("/")
                    if not m.isfile() or len(parts) != 2 or parts[1] in ("", ".", ".."):
                        continue
                    os.makedirs(os.path.join(folder, parts[0]), exist_ok=True)
                    with tar.extractfile(m) as src, \
                            open(os.path.join(folder, parts[0], parts[1]), "wb") as dst:
                        shutil.copyfileobj(src, dst)
        except (OSError, tarfile.TarError):
            pass
        job = {"tools": self.tools, "settings": self.settings()}
        for n, item in group:
            work = os.path.join(folder, str(n))
            try:
                with open(os.path.join(work, "status.json")) as f:
                    result = json.load(f)
            except (OSError, ValueError):
                item.state, item.last_line = "failed", "no results came back"
                continue
            if result.get("ok") and (self.args.figures or self.args.resynth):
                entry = self.entry_of(item, str(n))
                result = self.job.run_entry(entry, job, work, phases=("render",))
            self.finish(item, work, result)

    def run_slurm(self, todo):
        """Jobs of grouped files, each through srun in the allocation; the job folders
        lie on the shared file system, the inputs are read where they are."""
        import json
        import shutil
        import subprocess
        if not os.environ.get("SLURM_JOB_ID"):
            sys.exit("conturon-batch: --slurm runs inside a Slurm allocation (salloc or an "
                     "sbatch script); SLURM_JOB_ID is not set")
        tasks = slurm_tasks()
        stage = self.stage_folder(True)
        try:
            shutil.copy(JOB_SCRIPT, os.path.join(stage, "conturon-batch-job"))
            groups = self.groups(todo, tasks)
            tools = {k: (os.path.abspath(v) if v else v) for k, v in self.tools.items()}
            for g, group in enumerate(groups, 1):
                d = os.path.join(stage, str(g))
                os.mkdir(d)
                entries = []
                for n, item in group:
                    e = self.entry_of(item, str(n))
                    for k in ("recording", "f0", "pitch", "pitchtier", "textgrid", "labels",
                              "pac"):
                        if e.get(k):
                            e[k] = os.path.abspath(e[k])
                    entries.append(e)
                with open(os.path.join(d, "job.json"), "w") as f:
                    json.dump({"tools": tools, "settings": self.settings(), "entries": entries,
                               "phases": ["road", "render"]}, f)
            jobs_file = os.path.join(stage, "jobs")
            with open(jobs_file, "w") as f:
                f.writelines(f"{g}\n" for g in range(1, len(groups) + 1))
            cmd = ["parallel", "--joblog", os.path.join(stage, "joblog"), "-a", jobs_file,
                   "--jobs", str(tasks)]
            if sys.stderr.isatty():
                cmd.append("--bar")
            cmd += ["srun", "--exclusive", "--nodes=1", "--ntasks=1", "--cpus-per-task=1",
                    "python3", "./conturon-batch-job", "--here", "{}"]
            try:
                proc = subprocess.run(cmd, cwd=stage, stdin=subprocess.DEVNULL)
            except OSError as e:
                sys.exit(f"conturon-batch: cannot start GNU parallel: {e}")
            del proc
            for g, group in enumerate(groups, 1):
                for n, item in group:
                    work = os.path.join(stage, str(g), str(n))
                    try:
                        with open(os.path.join(work, "status.json")) as f:
                            result = json.load(f)
                    except (OSError, ValueError):
                        item.state, item.last_line = "failed", "the job did not run"
                        continue
                    self.finish(item, work, result)
        finally:
            shutil.rmtree(stage, ignore_errors=True)

    def merge_tables(self):
        """One syllable table of all files in file order, named by their base names."""
        if self.args.label_ext is None:
            return
        out = []
        for item in self.items:
            if item.state not in ("done", "skipped"):
                continue
            try:
                with open(item.file(".syl_data.dat"), "rb") as f:
                    data = f.read()
            except OSError:
                continue
            own = os.fsencode(item.stem) + b"\t"
            given = os.fsencode(item.base) + b"\t"
            for line in data.splitlines(keepends=True):
                out.append(given + line[len(own):] if line.startswith(own) else line)
        write_replacing(self.args.table, out)

    def corpus_tables(self):
        """commands.tsv, files.tsv and syllables.tsv in the tables folder."""
        if not self.tables_dir:
            return
        os.makedirs(self.tables_dir, exist_ok=True)
        commands = ["file\tkind\tonset_s\toffset_s\tamplitude\ttime_constant_per_s\t"
                    "t0e_s\tlabel\n"]
        files = ["file\tduration_s\tstatus\texit_status\tstep\tfb_hz\tphrases\taccents\t"
                 "fit_st\tf0_s\textract_s\toutputs_s\tfigure_s\tresynth_s\trun_time_s\t"
                 "message\n"]
        syllables = ["file\tlabel\tlabel_on\tlabel_off\tstart\tend\tpolarity\tpeak\t"
                     "peak_frame\tindex\tcount\n"]
        for item in self.items:
            name = tsv_cell(item.path)
            ok = item.state in ("done", "skipped")
            times = [item.times.get(k) for k in ("f0", "extract", "outputs", "figure",
                                                 "resynth")]
            run_time = sum(t for t in times if t is not None) if item.times else None
            fit = (float(item.error) * SEMITONES_PER_LN if ok and item.error is not None
                   else None)
            files.append("\t".join([
                name, fmt(item.frames * 0.01 if ok and item.frames else None, 2), item.state,
                num(item.status) if item.state != "skipped" else "-",
                (item.step or "-") if item.state == "failed" else "-",
                fmt(item.fb if ok else None, 3), num(item.phrases if ok else None),
                num(item.accents if ok else None), fmt(fit, 4)] +
                [fmt(t, 4) for t in times] + [fmt(run_time, 4),
                                              tsv_cell("" if ok else item.last_line)]) + "\n")
            if not ok:
                continue
            intervals = read_labels(item.file(".lab") if self.args.tier is not None else
                                    item.base + "." + self.args.label_ext
                                    if self.args.label_ext else None)
            for row in read_tsv(item.file(".commands.tsv")):
                onset = float(row["onset_s"])
                offset = float(row["offset_s"]) if row.get("offset_s") else None
                at = (onset + offset) / 2 if offset is not None else onset
                commands.append("\t".join([
                    name, row["kind"], row["onset_s"], row.get("offset_s", ""), row["amplitude"],
                    row["time_constant_per_s"], row.get("t0e_s", ""),
                    tsv_cell(label_at(intervals, at))]) + "\n")
            try:
                with open(item.file(".syl_data.dat"), encoding="utf-8", errors="replace") as f:
                    for line in f:
                        cols = line.rstrip("\n").split("\t")
                        if len(cols) >= 2:
                            syllables.append("\t".join([name] + cols[1:]) + "\n")
            except OSError:
                pass
        for name, rows in (("commands.tsv", commands), ("files.tsv", files),
                           ("syllables.tsv", syllables)):
            write_replacing(os.path.join(self.tables_dir, name), [r.encode() for r in rows])

    def summary(self):
        """Prints the table of all files; returns the number of failed ones."""
        rows = [("file", "status", "phrases", "accents", "error", "")]
        for item in self.items:
            if item.state == "skipped":
                status = "skipped"
            else:
                status = "-" if item.status is None else str(item.status)
            failed = item.state == "failed"
            rows.append((item.path, status, num(item.phrases), num(item.accents),
                         "-" if failed or item.error is None else item.error,
                         item.last_line if failed else ""))
        widths = [max(len(r[i]) for r in rows) for i in range(5)]
        lines = []
        for r in rows:
            cells = [r[0].ljust(widths[0])] + [r[i].rjust(widths[i]) for i in range(1, 5)]
            lines.append("  ".join(cells + [r[5]]).rstrip() + "\n")
        count = {s: sum(1 for i in self.items if i.state == s)
                 for s in ("done", "skipped", "failed")}
        lines.append(f"{len(self.items)} files: {count['done']} done, {count['skipped']} "
                     f"skipped, {count['failed']} failed\n")
        sys.stdout.write("".join(lines))
        sys.stdout.flush()
        return count["failed"]


def interrupt(signum, frame):
    raise KeyboardInterrupt


def last_line_of(text):
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    return lines[-1] if lines else ""


def num(v):
    return "-" if v is None else str(v)


def fmt(v, digits):
    return "-" if v is None else f"{v:.{digits}f}"


def tsv_cell(text):
    return text.translate(TSV_BLANKS)


def read_tsv(path):
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        return []
    if not lines:
        return []
    names = lines[0].split("\t")
    return [dict(zip(names, line.split("\t"))) for line in lines[1:] if line]


def read_labels(path):
    """(start, end, label) of a label file as tierconv writes it."""
    if not path:
        return []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return []
    out, start, body = [], 0.0, False
    for line in lines:
        if not body:
            body = line.strip() == "#"
            continue
        parts = line.split(None, 2)
        try:
            end = float(parts[0])
        except (ValueError, IndexError):
            continue
        out.append((start, end, parts[2] if len(parts) > 2 else ""))
        start = end
    return out


def label_at(intervals, t):
    for start, end, label in intervals:
        if start <= t < end:
            return label
    return ""


def version(conturon):
    """The toolkit's version, as the Conturon this batch runs tells it."""
    import subprocess
    try:
        done = subprocess.run([conturon, "--version"], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, timeout=30)
        words = done.stdout.split()
        if done.returncode == 0 and words:
            return words[-1]
    except (OSError, subprocess.SubprocessError):
        pass
    return "unknown"


def main(argv):
    args, error = parse_args(argv)
    if args.version:
        print(f"conturon-batch (Pitchwright) {version(args.conturon)}")
        return 0
    items = collect(args)
    if not items:
        error("no recordings, Pitch, PitchTier or f0_ascii files given")
    # The base name becomes line 1 of the PAC file; a line break there would move every
    # count of the header to the wrong line.
    broken = [item for item in items if has_line_break(item.path)]
    if broken:
        for item in broken:
            print(f"conturon-batch: {shown(item.path)}: the file name holds a line break, "
                  "which would split the first line of its PAC file; rename it",
                  file=sys.stderr)
        error(f"{len(broken)} file name(s) with a line break; nothing was run")
    if not os.path.isfile(args.conturon):
        error(f"Conturon not found: {args.conturon} (give --conturon)")
    batch = Batch(args, items)
    if not os.path.isfile(batch.filter_path()):
        error(f"filter file not found: {batch.filter_path()} (give --filter)")
    for name, path in batch.needed_tools():
        if not path or not os.path.isfile(path):
            error(f"{name} not found: {path} (install the toolkit, or put it beside "
                         "Conturon)")
    batch.run()
    failed = batch.summary()
    try:
        batch.merge_tables()
    except OSError as e:
        print(f"conturon-batch: {args.table}: syllable table not written: {e}", file=sys.stderr)
        failed += 1
    try:
        batch.corpus_tables()
    except OSError as e:
        print(f"conturon-batch: corpus tables not written: {e}", file=sys.stderr)
        failed += 1
    return 1 if failed or batch.interrupted else 0
