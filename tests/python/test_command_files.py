"""The commands as a TextGrid, a table and JSON from Python: the files Conturon writes with
--textgrid, --tsv, --csv and --json, from an extraction, a PAC file or commands made in
Python."""

import csv
import io
import json
import shutil
import subprocess

import numpy as np
import pytest

import pitchwright as pw
from conftest import DATA, program

LABELS = [(0.3, "#"), (0.8, "de1"), (1.2, "cla"), (1.6, "ra2"), (2.4, "tive"), (2.9, "#")]


def run_conturon(folder, mode, labels):
    """Conturon with every result file on declarative.f0_ascii (and its labels)."""
    shutil.copyfile(DATA / "extract/initial/declarative.f0_ascii", folder / "d.f0_ascii")
    argv = [program("PITCHWRIGHT_CONTURA" if mode == "contura" else "PITCHWRIGHT_CONTURON"),
            "--textgrid", "--tsv", "--csv", "--json"]
    argv += ["--refined"] if mode == "refined" else []
    argv += ["d.f0_ascii", "0", "4", "0.0001", "auto", "2"]
    if labels:
        pw.write_labels(folder / "d.lab", LABELS)
        argv.append("lab")
    done = subprocess.run(argv, cwd=folder, capture_output=True, text=True, timeout=100)
    assert done.returncode == 0, done.stderr
    return done


@pytest.mark.parametrize("mode", ["default", "refined", "contura"])
@pytest.mark.parametrize("labels", [False, True], ids=["no-labels", "labels"])
def test_result_files_equal_the_programs(tmp_path, mode, labels):
    run_conturon(tmp_path, mode, labels)
    r = pw.extract(pw.read_f0_ascii(tmp_path / "d.f0_ascii"), mode=mode, name="d")
    lab = tmp_path / "d.lab" if labels else None
    assert pw.commands_textgrid(r, lab) == (tmp_path / "d.commands.TextGrid").read_text()
    assert pw.commands_table(r) == (tmp_path / "d.commands.tsv").read_text()
    assert pw.commands_table(r, "comma") == (tmp_path / "d.commands.csv").read_text()
    assert pw.commands_json(r) == (tmp_path / "d.commands.json").read_text()
    # The program's PAC file read back gives the same files as the extraction's result.
    pac = tmp_path / "d.PAC"
    assert pw.commands_json(pac) == pw.commands_json(pw.read_pac(pac)) == pw.commands_json(r)
    for out, separator in (("w.tsv", None), ("w.csv", None), ("w.txt", "comma")):
        pw.write_commands_table(tmp_path / out, pac, separator)
    assert (tmp_path / "w.tsv").read_text() == (tmp_path / "d.commands.tsv").read_text()
    assert (tmp_path / "w.csv").read_text() == (tmp_path / "d.commands.csv").read_text()
    assert (tmp_path / "w.txt").read_text() == (tmp_path / "d.commands.csv").read_text()
    pw.write_commands_textgrid(tmp_path / "w.TextGrid", r, lab)
    pw.write_commands_json(tmp_path / "w.json", r)
    assert (tmp_path / "w.TextGrid").read_text() == (tmp_path / "d.commands.TextGrid").read_text()
    assert (tmp_path / "w.json").read_text() == (tmp_path / "d.commands.json").read_text()


# Two overlapping accents (the second goes to "accent 2"), a fall, a phrase before 0 s.
COMMANDS = pw.Commands(
    fb=82.5,
    phrases=np.array([(1.42, 2.99, 0.2, 1.5), (-0.35, 2.99, 0.4125, 2.0)], dtype=pw.PHRASE_DTYPE),
    accents=np.array([(0.25, 0.5, 0.3117, 20.0), (0.4, 0.6, 0.1, 20.0), (1.1, 1.31, -0.205, 18.25)],
                     dtype=pw.ACCENT_DTYPE),
    name="take",
    frame_count=300,
)


def test_textgrid_of_commands_reads_back_as_its_tiers(tmp_path):
    labels = [pw.Label(0.3, "#"), pw.Label(0.0, "sil", has_time=False), pw.Label(0.9, "a b"),
              (3.2, "end")]
    pw.write_commands_textgrid(tmp_path / "c.TextGrid", COMMANDS, labels)
    text = (tmp_path / "c.TextGrid").read_text()
    assert 'xmin = -0.35 \nxmax = 3.2 ' in text
    assert text.count('class = "TextTier"') == 1 and 'mark = "0.412"' in text
    # Interval tiers in order: accent, accent 2, label (the point tier is not counted).
    assert [i.text for i in pw.read_textgrid_tier(tmp_path / "c.TextGrid", 1)] == [
        "", "0.312", "", "-0.205", ""]
    assert [(i.xmin, i.xmax, i.text) for i in pw.read_textgrid_tier(tmp_path / "c.TextGrid", 2)
            if i.text] == [(0.4, 0.6, "0.100")]
    # The label without a time is left out; the tier covers the domain from -0.35 s.
    assert [(i.xmax, i.text) for i in pw.read_textgrid_tier(tmp_path / "c.TextGrid", 3)] == [
        (0.0, ""), (0.3, ""), (0.9, "a b"), (3.2, "end")]


def test_table_and_json_of_commands_read_back():
    rows = list(csv.DictReader(io.StringIO(pw.commands_table(COMMANDS, "comma"))))
    assert [r["kind"] for r in rows] == ["phrase", "phrase", "accent", "accent", "accent"]
    assert [float(r["amplitude"]) for r in rows] == [0.2, 0.4125, 0.3117, 0.1, -0.205]
    assert rows[0]["offset_s"] == "" and rows[2]["t0e_s"] == ""
    assert {r["fb_hz"] for r in rows} == {"82.500000"}
    d = json.loads(pw.commands_json(COMMANDS))
    assert (d["name"], d["fb_hz"], d["frame_count"]) == ("take", 82.5, 300)
    assert [p["t0_s"] for p in d["phrases"]] == [1.42, -0.35]
    assert [(a["t1_s"], a["t2_s"], a["aa"], a["beta_per_s"]) for a in d["accents"]] == [
        tuple(a) for a in COMMANDS.accents.tolist()]


def test_command_files_refuse_bad_input(tmp_path):
    with pytest.raises(ValueError, match="separator"):
        pw.commands_table(COMMANDS, ";")
    with pytest.raises(FileNotFoundError):
        pw.commands_json(tmp_path / "none.PAC")
    (tmp_path / "bad.PAC").write_text("not a PAC file\n")
    with pytest.raises(pw.FormatError, match="bad.PAC"):
        pw.write_commands_textgrid(tmp_path / "out.TextGrid", tmp_path / "bad.PAC")
    assert not (tmp_path / "out.TextGrid").exists()
    with pytest.raises(ValueError, match="finite"):
        pw.commands_textgrid(COMMANDS, [(float("nan"), "a")])
    # A folder that does not exist: an OSError, nothing written.
    with pytest.raises(OSError):
        pw.write_commands_json(tmp_path / "no/such/folder/c.json", COMMANDS)


def test_failed_write_keeps_the_old_file(tmp_path):
    target = tmp_path / "c.json"
    target.write_text("old")
    target.chmod(0o444)
    tmp_path.chmod(0o555)
    try:
        if _can_write(tmp_path):
            pytest.skip("running as a user that writes anywhere")
        with pytest.raises(OSError):
            pw.write_commands_json(target, COMMANDS)
    finally:
        tmp_path.chmod(0o755)
    assert target.read_text() == "old"


def _can_write(folder):
    try:
        (folder / "probe").write_text("")
    except OSError:
        return False
    (folder / "probe").unlink()
    return True
