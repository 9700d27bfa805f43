"""conturon-batch reads its usual command lines without argparse (quick_parse): what it
reads must be what argparse reads, and whatever it leaves to argparse argparse reads."""
import os
import types
from importlib.machinery import SourceFileLoader

import pytest

SCRIPTS = os.path.join(os.path.dirname(__file__), "..", "..", "scripts")


def batch_module():
    loader = SourceFileLoader("conturon_batch", os.path.join(SCRIPTS, "conturon_batch.py"))
    module = types.ModuleType(loader.name)
    module.__file__ = os.path.join(SCRIPTS, "conturon-batch")
    exec(loader.get_code(loader.name), module.__dict__)
    return module


BATCH = batch_module()
TABLE = BATCH.option_table()

# Command lines a batch is started with: read without argparse.
QUICK = [
    [],
    ["corpus/"],
    ["--mode", "contura", "a.wav", "b.flac"],
    ["a.wav", "b.wav", "--resume"],
    ["-j4", "x.f0_ascii"],
    ["-j", "4", "--out", "results", "corpus/"],
    ["--out=results", "--tier", "words", "--figures", "pdf", "corpus/"],
    ["-S", ":", "-S", "8/user@lab2", "--slf", "hosts", "--sshloginfile", "more", "c/"],
    ["--f0-range", "75", "500", "--f0", "builtin", "--redo-f0", "c/"],
    ["-l", "lab", "--from", "list.txt", "--table", "all.dat"],
    ["--entry", "0", "--exit", "4", "--error", "0.0001", "--fb", "auto", "--alpha", "2", "x"],
    ["--conturon", "/opt/Conturon", "--praat", "/usr/bin/praat", "--filter", "f.fir", "x"],
    ["-", "a"],
    ["--version"],
    ["--slurm", "--resynth", "--remote-dir", "work", "c/"],
]

# Left to argparse: help, abbreviations, errors, forms the quick reader does not know.
DEFERRED = [
    ["-h"],
    ["--help"],
    ["--mod", "contura", "x"],
    ["a", "--resume", "b"],
    ["--f0-range=75", "x"],
    ["--f0-range", "75"],
    ["--out", "-x", "y"],
    ["--fb", "-5", "x"],
    ["--", "--odd-name.wav"],
    ["--resume=1", "a"],
    ["--mode", "bad", "a"],
    ["-j=4", "x"],
    ["--unknown", "x"],
    ["--out"],
]


def full(argv):
    """What argparse reads, or the exit status of its usage error or help."""
    try:
        return vars(BATCH.full_parser(TABLE).parse_args(argv))
    except SystemExit as e:
        return e.code


@pytest.mark.parametrize("argv", QUICK, ids=" ".join)
def test_usual_command_lines_read_as_argparse_reads_them(argv):
    quick = BATCH.quick_parse(argv, TABLE)
    assert quick is not None
    assert vars(quick) == full(argv)


@pytest.mark.parametrize("argv", DEFERRED, ids=" ".join)
def test_other_command_lines_are_left_to_argparse(argv, capsys):
    assert BATCH.quick_parse(argv, TABLE) is None
    full(argv)  # reads them or tells what is wrong


def test_lists_of_defaults_are_not_shared_between_readings():
    first = BATCH.quick_parse(["-S", "a", "x"], TABLE)
    second = BATCH.quick_parse(["x"], TABLE)
    assert first.sshlogin == ["a"] and second.sshlogin == []
