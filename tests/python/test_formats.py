"""Round trips of the toolkit's files and the readers' errors, from Python."""

import os
import shutil
import subprocess
import wave

import numpy as np
import pytest

import pitchwright as pw
from conftest import DATA, program

COMMANDS = pw.Commands(
    fb=82.5,
    phrases=np.array([(-0.35, 2.99, 0.4125, 2.0), (1.42, 2.99, 0.2, 1.5)], dtype=pw.PHRASE_DTYPE),
    accents=np.array([(0.25, 0.5, 0.3117, 20.0), (1.1, 1.31, -0.205, 18.25)],
                     dtype=pw.ACCENT_DTYPE),
    name="take",
    frame_count=300,
)


@pytest.mark.parametrize("layout,rules", [("extraction", "extraction"), ("editor", "editor"),
                                          ("extraction", "editor")])
def test_pac_round_trip(tmp_path, layout, rules):
    pw.write_pac(tmp_path / "take.PAC", COMMANDS, layout=layout)
    back = pw.read_pac(tmp_path / "take.PAC", rules=rules)
    assert (back.name, back.frame_count) == ("take", 300)
    assert back.fb == pytest.approx(COMMANDS.fb, abs=5e-5)
    for field in pw.PHRASE_DTYPE.names:
        np.testing.assert_allclose(back.phrases[field], COMMANDS.phrases[field], atol=5e-5)
    for field in pw.ACCENT_DTYPE.names:
        np.testing.assert_allclose(back.accents[field], COMMANDS.accents[field], atol=5e-5)
    # Written again, the text stays the same.
    assert pw.format_pac(back, layout) == (tmp_path / "take.PAC").read_text()


def test_extraction_result_writes_the_programs_pac(tmp_path):
    r = pw.extract(pw.read_f0_ascii(DATA / "extract/initial/declarative.f0_ascii"),
                   name="declarative")
    pw.write_pac(tmp_path / "d.PAC", r)
    assert (tmp_path / "d.PAC").read_text() == r.pac_text


@pytest.mark.parametrize("rules", ["extraction", "editor"])
def test_f0_ascii_round_trip(tmp_path, rules):
    contour = pw.read_f0_ascii(DATA / "extract/initial/question.f0_ascii", rules=rules)
    pw.write_f0_ascii(tmp_path / "q.f0_ascii", contour)
    back = pw.read_f0_ascii(tmp_path / "q.f0_ascii", rules=rules)
    for column in ("f0", "voicing", "intensity", "strength"):
        np.testing.assert_allclose(getattr(back, column), getattr(contour, column), atol=5e-7,
                                   rtol=1e-7)
    assert pw.format_f0_ascii(back) == (tmp_path / "q.f0_ascii").read_text()


def test_label_round_trip(tmp_path):
    labels = [(0.31, ""), (0.74, "abc def"), (1.2, "Grüße"), (1.5, "x\ty")]
    pw.write_labels(tmp_path / "a.lab", labels)
    back = pw.read_labels(tmp_path / "a.lab")
    assert [(l.end, l.label, l.colour) for l in back] == [
        (0.31, "#", "26"), (0.74, "abc_def", "26"), (1.2, "Grüße", "26"), (1.5, "x_y", "26")]
    assert pw.format_labels(back) == (tmp_path / "a.lab").read_text()


@pytest.mark.parametrize("fixture", ["two-tiers-point-between", "crlf-endings", "cr-only-endings"])
def test_textgrid_tiers(fixture):
    path = DATA / f"tierconv/{fixture}.TextGrid"
    assert pw.read_textgrid_tier(path, 1) == [(0.0, pytest.approx(0.31), ""),
                                              (pytest.approx(0.31), pytest.approx(0.74), "abc def"),
                                              (pytest.approx(0.74), pytest.approx(1.2), "")]
    second = pw.read_textgrid_tier(path, 2)
    assert [i.text for i in second] == ["   ", "a b  c", ""]


def test_textgrid_utf16_and_missing_tier():
    path = DATA / "tierconv/non-ascii-utf16.TextGrid"
    assert [i.text for i in pw.read_textgrid_tier(path)] == ["Grüße", "日本"]
    with pytest.raises(pw.FormatError, match="no interval tier 3"):
        pw.read_textgrid_tier(path, 3)


def test_textgrid_tier_to_label_file_and_back(tmp_path):
    tier = pw.read_textgrid_tier(DATA / "tierconv/two-tiers-point-between.TextGrid", 2)
    pw.write_labels(tmp_path / "s.lab", [(i.xmax, i.text.strip()) for i in tier])
    assert [l.label for l in pw.read_labels(tmp_path / "s.lab")] == ["#", "a_b__c", "#"]


def test_pitch_tier_read_back_by_praat(tmp_path):
    praat = shutil.which("praat")
    if praat is None:
        pytest.skip("praat is not installed")
    times = np.array([0.0, 0.01, 0.5, 1.234567890123])
    values = np.array([100.0, 101.5, 187.123456789, 95.0])
    path = tmp_path / "m.PitchTier"
    pw.write_pitch_tier(path, times, values, xmin=0.0, xmax=1.3)
    script = tmp_path / "read.praat"
    script.write_text(
        f'tier = Read from file: "{path}"\n'
        'n = Get number of points\n'
        'xmin = Get start time\n'
        'xmax = Get end time\n'
        'writeInfoLine: n, " ", fixed$(xmin, 10), " ", fixed$(xmax, 10)\n'
        'for i to n\n'
        '  t = Get time from index: i\n'
        '  v = Get value at index: i\n'
        '  appendInfoLine: fixed$(t, 12), " ", fixed$(v, 9)\n'
        'endfor\n')
    done = subprocess.run([praat, "--no-pref-files", "--run", str(script)], capture_output=True,
                          text=True, timeout=60, env=dict(os.environ, HOME=str(tmp_path)))
    assert done.returncode == 0, done.stderr
    lines = done.stdout.split()
    assert [float(x) for x in lines[:3]] == [4, 0.0, 1.3]
    got = np.array(lines[3:], dtype=float).reshape(-1, 2)
    np.testing.assert_allclose(got[:, 0], times, atol=1e-12)
    np.testing.assert_allclose(got[:, 1], values, atol=1e-9)


@pytest.mark.parametrize("bits", [8, 16])
def test_wav_written_by_python_reads_back(tmp_path, bits):
    rate = 16000
    n = np.arange(1600)
    if bits == 16:
        ints = (np.sin(2 * np.pi * 200 * n / rate) * 20000).astype("<i2")
        expected = ints / 32768.0
    else:
        ints = (128 + np.sin(2 * np.pi * 200 * n / rate) * 100).astype(np.uint8)
        expected = (ints.astype(float) - 128) / 128.0
    with wave.open(str(tmp_path / "t.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(ints.tobytes())
    rec = pw.read_wav(tmp_path / "t.wav")
    assert (rec.rate, rec.bits, rec.cut_short) == (rate, bits, False)
    np.testing.assert_array_equal(rec.samples, expected)
    assert pw.parse_wav((tmp_path / "t.wav").read_bytes()).samples.tolist() == expected.tolist()


def test_track_f0_equals_wav2f0(tmp_path):
    wav2f0 = program("PITCHWRIGHT_WAV2F0")
    shutil.copyfile(DATA / "wav/speech-en.wav", tmp_path / "s.wav")
    done = subprocess.run([wav2f0, str(tmp_path / "s.wav")], capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr
    expected = pw.read_f0_ascii(tmp_path / "s.f0_ascii", rules="editor")
    rec = pw.read_wav(DATA / "wav/speech-en.wav")
    got = pw.track_f0(rec.samples, rec.rate)
    assert pw.format_f0_ascii(got) == (tmp_path / "s.f0_ascii").read_text()
    assert len(got) == len(expected)


def test_track_f0_finds_a_tone():
    rec = pw.read_wav(DATA / "wav/tone-220hz-1s.wav")
    f0 = pw.track_f0(rec, rec.rate, fmin=100, fmax=400).f0
    voiced = f0[f0 > 0]
    assert len(voiced) > 0.8 * len(f0)
    np.testing.assert_allclose(voiced, 220.0, rtol=0.01)


def test_praat_pitch_file():
    pitch = pw.read_praat_pitch(DATA / "wav/speech-en.Pitch")
    assert pitch.x1 == pytest.approx(0.019218749999999948)
    assert len(pitch.frequency) == 341
    assert np.all((pitch.intensity >= 0) & (pitch.intensity <= 1))


def test_missing_files_raise_file_not_found(tmp_path):
    missing = tmp_path / "none"
    for read in (pw.read_pac, pw.read_f0_ascii, pw.read_labels, pw.read_textgrid_tier,
                 pw.read_praat_pitch, pw.read_wav):
        with pytest.raises(FileNotFoundError):
            read(missing)


BAD = [
    ("pac, empty", pw.parse_pac, "", "x.PAC"),
    ("pac, commands cut short", pw.parse_pac,
     pw.format_pac(COMMANDS).rsplit("\n", 3)[0] + "\n", "x.PAC"),
    ("pac, garbage command", pw.parse_pac,
     pw.format_pac(COMMANDS).replace("0.2500", "zzz"), "x.PAC"),
    ("praat pitch, no frame count", pw.parse_praat_pitch, "File type = \"ooTextFile\"\n", "x.Pitch"),
    ("praat pitch, frames missing", pw.parse_praat_pitch, "nx = 3\nx1 = 0.01\n", "x.Pitch"),
    ("wav, not riff", pw.parse_wav, b"RIFX" + bytes(60), "x.wav"),
]


@pytest.mark.parametrize("case,parse,data,name", BAD, ids=[b[0] for b in BAD])
def test_bad_content_raises_the_readers_message(case, parse, data, name):
    with pytest.raises(pw.FormatError) as caught:
        parse(data, name)
    message = str(caught.value)
    assert message.startswith(name), message
    print(case, "->", message)


def test_wav_refusals_name_the_file():
    with pytest.raises(pw.FormatError, match="stereo.wav: 2 channels; only mono files can be read"):
        pw.read_wav(DATA / "wav/stereo.wav")
