"""pitchwright.extract against the console programs on the same contours."""

import concurrent.futures
import re

import numpy as np
import pytest

import pitchwright as pw
from conftest import DATA, EXAMPLES

FIXTURES = [
    "extract/initial/declarative.f0_ascii",
    "extract/initial/question.f0_ascii",
    "extract/initial/two_phrases.f0_ascii",
    "extract/refined/falls1.f0_ascii",
    "extract/refined/plain2.f0_ascii",
    "extract/speech/en-fox.f0_ascii",
    "extract/speech/fr-short.f0_ascii",
    "extract/agreement/random-6s-seed3.f0_ascii",
    EXAMPLES / "speech.f0_ascii",
]
MODES = ["default", "refined", "contura"]


def total_delta(stdout):
    found = re.findall(r"\*\*\*\*\*\*\*total_delta (\S+) = ", stdout)
    assert found, stdout
    return float(found[-1])


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("fixture", FIXTURES)
def test_commands_equal_the_console_programs_pac(console, fixture, mode):
    path = DATA / fixture
    done, pac = console.run(path, mode)
    assert done.returncode == 0, done.stdout + done.stderr
    result = pw.extract(pw.read_f0_ascii(path), mode=mode, name=path.stem)
    # Byte for byte, and therefore every command to the printed precision.
    assert result.pac_text == pac
    expected = pw.parse_pac(pac, rules="editor")
    assert result.fb == expected.fb
    np.testing.assert_array_equal(result.phrases, expected.phrases)
    np.testing.assert_array_equal(result.accents, expected.accents)
    assert f"{result.fit_error:f}" == f"{total_delta(done.stdout):f}"
    assert len(result.model_f0) == len(pw.read_f0_ascii(path))


@pytest.mark.parametrize("mode,fb,alpha,error", [
    ("default", "90", "2", "0.0001"),
    ("refined", "auto", "3", "0.001"),
    ("contura", "85.5", "1.5", "0.0001"),
])
def test_fixed_fb_alpha_and_error_as_on_the_command_line(console, mode, fb, alpha, error):
    path = DATA / "extract/initial/statement.f0_ascii"
    done, pac = console.run(path, mode, fb=fb, alpha=alpha, error=error)
    assert done.returncode == 0, done.stderr
    result = pw.extract(pw.read_f0_ascii(path), mode=mode, name=path.stem,
                        fb=None if fb == "auto" else float(fb), alpha=float(alpha),
                        error=float(error))
    assert result.pac_text == pac


def test_plain_f0_array_weighs_every_voiced_frame_alike(console, tmp_path):
    # extract(f0) equals a run on the f0_ascii file "F0 voicing 1 1".
    contour = pw.read_f0_ascii(DATA / "extract/initial/question.f0_ascii")
    f0 = contour.f0
    pw.write_f0_ascii(tmp_path / "plain.f0_ascii", f0, intensity=np.ones(len(f0)),
                      strength=np.ones(len(f0)))
    done, pac = console.run(tmp_path / "plain.f0_ascii", "refined")
    assert done.returncode == 0, done.stderr
    assert pw.extract(f0, name="plain").pac_text == pac


def test_labels_give_the_syllable_table(console, tmp_path):
    path = DATA / "extract/initial/declarative.f0_ascii"
    labels = [(0.3, "#"), (0.8, "de1"), (1.2, "cla"), (1.6, "ra2"), (2.4, "tive"), (2.9, "#")]
    pw.write_labels(tmp_path / "declarative.lab", labels)
    done, pac = console.run(path, "default", labels="lab")
    assert done.returncode == 0, done.stderr
    table = (tmp_path / "syl_data.dat").read_text().splitlines()
    assert table
    result = pw.extract(pw.read_f0_ascii(path), mode="default", name="declarative",
                        labels=tmp_path / "declarative.lab")
    assert result.pac_text == pac
    assert ["\t".join(map(str, row)) for row in result.syllables] == [
        "\t".join(str(float(c)) if i in (2, 3, 7) else c for i, c in enumerate(line.split("\t")))
        for line in table]


def test_nothing_printed_unless_asked(capfd):
    contour = pw.read_f0_ascii(DATA / "extract/initial/declarative.f0_ascii")
    pw.extract(contour)
    out, err = capfd.readouterr()
    assert (out, err) == ("", "")
    pw.extract(contour, progress=True)
    out, _ = capfd.readouterr()
    assert "*******total_delta" in out.splitlines()[-1]


def test_model_f0_is_the_extraction_form_of_the_commands():
    contour = pw.read_f0_ascii(DATA / "extract/initial/two_phrases.f0_ascii")
    r = pw.extract(contour)
    ln = pw.model_contour(r.fb, r.phrases, r.accents, contour.times, form="extraction")
    np.testing.assert_allclose(r.model_f0, np.exp(ln), rtol=1e-14)
    voiced = contour.f0 > 0
    mean_abs = np.mean(np.abs(np.log(contour.f0[voiced]) - ln[voiced]))
    assert mean_abs == pytest.approx(r.fit_error, abs=0.01)


@pytest.mark.parametrize("name,f0,mode", [
    ("unvoiced", np.zeros(200), "default"),
    ("two voiced frames", np.r_[np.zeros(50), [120.0, 121.0], np.zeros(50)], "refined"),
])
def test_failed_run_raises_the_programs_message(console, tmp_path, name, f0, mode):
    pw.write_f0_ascii(tmp_path / "bad.f0_ascii", f0, intensity=np.ones(len(f0)),
                      strength=np.ones(len(f0)))
    done, pac = console.run(tmp_path / "bad.f0_ascii", mode)
    assert pac is None
    message = (done.stderr or done.stdout).strip().splitlines()[-1]
    with pytest.raises(pw.ExtractionError) as caught:
        pw.extract(f0, mode=mode, name="bad")
    assert str(caught.value).splitlines()[-1] == message


@pytest.mark.parametrize("kwargs,message", [
    ({"mode": "fast"}, "mode must be"),
    ({"voicing": np.ones(3)}, "voicing must be"),
])
def test_bad_arguments_raise(kwargs, message):
    with pytest.raises(ValueError, match=message):
        pw.extract(np.full(100, 120.0), **kwargs)


def test_threads_give_the_results_of_a_loop():
    contours = [pw.read_f0_ascii(DATA / f) for f in FIXTURES[:6]] * 2
    loop = [pw.extract(c).pac_text for c in contours]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        threaded = list(pool.map(lambda c: pw.extract(c).pac_text, contours))
    assert threaded == loop
