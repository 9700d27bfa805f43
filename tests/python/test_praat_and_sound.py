"""Praat PitchTier and Pitch files in every form, recordings of every kind and the
float WAV writer, from Python: the same values as the programs' readers give."""

import shutil
import subprocess

import numpy as np
import pytest

import pitchwright as pw
from conftest import DATA, program

PITCH = DATA / "pitch"
SOUND = DATA / "sound"


def wav2f0(tmp_path, source, *options):
    """wav2f0's f0_ascii text of source (a recording or a Praat file)."""
    out = tmp_path / "out.f0_ascii"
    done = subprocess.run([program("PITCHWRIGHT_WAV2F0"), *options, str(source), str(out)],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return out.read_text()


# PitchTier.

@pytest.mark.parametrize("form", ["auto-step.PitchTier", "auto-step-short.PitchTier",
                                  "auto-step-binary.PitchTier"])
def test_pitch_tier_forms_read_alike_and_convert_as_wav2f0(tmp_path, form):
    tier = pw.read_pitch_tier(PITCH / form)
    text = pw.read_pitch_tier(PITCH / "auto-step.PitchTier")
    np.testing.assert_array_equal(tier.times, text.times)
    np.testing.assert_array_equal(tier.values, text.values)
    assert (tier.xmin, tier.xmax, len(tier)) == (text.xmin, text.xmax, 47)
    assert pw.format_f0_ascii(tier.f0_contour()) == wav2f0(tmp_path, PITCH / form)
    same = pw.parse_pitch_tier((PITCH / form).read_bytes(), form)
    np.testing.assert_array_equal(same.values, tier.values)


def test_pitch_tier_round_trip(tmp_path):
    tier = pw.read_pitch_tier(PITCH / "auto-step-binary.PitchTier")
    pw.write_pitch_tier(tmp_path / "t.PitchTier", tier)
    back = pw.read_pitch_tier(tmp_path / "t.PitchTier")
    np.testing.assert_allclose(back.times, tier.times, rtol=0, atol=1e-15)
    np.testing.assert_allclose(back.values, tier.values, rtol=1e-15)
    assert (back.xmin, back.xmax) == pytest.approx((tier.xmin, tier.xmax), abs=1e-15)
    assert pw.format_pitch_tier(back) == (tmp_path / "t.PitchTier").read_text()
    # Points made in Python; the domain is the tier's own unless given.
    made = pw.PitchTier(np.array([0.1, 0.12, 0.5]), np.array([100.0, 110.0, 90.0]), 0.0, 0.6)
    contour = pw.parse_pitch_tier(pw.format_pitch_tier(made)).f0_contour()
    assert len(contour) == 61
    np.testing.assert_allclose(contour.f0[10:13], [100.0, 105.0, 110.0])
    assert contour.f0[30] == 0.0 and contour.voicing[30] == 0.0  # 0.12 to 0.5 s: a gap


PITCH_TIER = ('File type = "ooTextFile"\nObject class = "PitchTier"\n\nxmin = 0\nxmax = 1\n'
              'points: size = 2\npoints [1]:\n    time = 0.5\n    value = 100\n'
              'points [2]:\n    time = {t2}\n    value = {v2}\n')
BAD_TIERS = [
    ("not a pitch tier", PITCH_TIER.replace("PitchTier", "Pitch")),
    ("point cut short", PITCH_TIER.split("points [2]")[0]),
    ("value not a number", PITCH_TIER.format(t2="0.6", v2="abc")),
    ("times go backwards", PITCH_TIER.format(t2="0.4", v2="100")),
    ("value not finite", PITCH_TIER.format(t2="0.6", v2="inf")),
]


@pytest.mark.parametrize("text", [b[1] for b in BAD_TIERS], ids=[b[0] for b in BAD_TIERS])
def test_bad_pitch_tier_raises_the_readers_message(text):
    with pytest.raises(pw.FormatError) as caught:
        pw.parse_pitch_tier(text, "x.PitchTier")
    assert str(caught.value).startswith("x.PitchTier"), str(caught.value)


# Praat Pitch.

@pytest.mark.parametrize("form", ["auto-step.Pitch", "auto-step-short.Pitch",
                                  "auto-step-binary.Pitch", "auto-step-utf16.Pitch",
                                  "step-5ms.Pitch"])
def test_pitch_forms_read_alike_and_convert_as_wav2f0(tmp_path, form):
    pitch = pw.read_praat_pitch(PITCH / form)
    if form.startswith("auto-step"):
        text = pw.read_praat_pitch(PITCH / "auto-step.Pitch")
        assert (pitch.x1, pitch.dx, pitch.xmax, pitch.ceiling) == (
            text.x1, text.dx, text.xmax, text.ceiling)
        assert pitch.dx == pytest.approx(0.75 / 85) and pitch.ceiling == 600
        for column in ("frequency", "intensity", "strength"):
            np.testing.assert_array_equal(getattr(pitch, column), getattr(text, column))
    assert pw.format_f0_ascii(pitch.f0_contour()) == wav2f0(tmp_path, PITCH / form)
    same = pw.parse_praat_pitch((PITCH / form).read_bytes(), form)
    np.testing.assert_array_equal(same.frequency, pitch.frequency)


def test_pitch_of_10ms_frames_converts_frame_by_frame(tmp_path):
    pitch = pw.read_praat_pitch(DATA / "wav/speech-en.Pitch")
    contour = pitch.f0_contour()
    lead = round(pitch.x1 / 0.01)
    assert len(contour) == lead + len(pitch)
    np.testing.assert_array_equal(contour.f0[lead:], pitch.frequency)
    assert pw.format_f0_ascii(contour) == wav2f0(tmp_path, DATA / "wav/speech-en.Pitch")
    with pytest.raises(ValueError, match="dx"):
        pw.PraatPitch(0.0, np.zeros(3), np.zeros(3), np.zeros(3), dx=-1.0).f0_contour()


BAD_PITCHES = [
    ("no frame count", 'File type = "ooTextFile"\nObject class = "Pitch 1"\n'),
    ("frames missing", "nx = 3\nx1 = 0.01\n"),
    ("x1 negative", "nx = 1\nx1 = -5\n"),
    ("binary cut short", (PITCH / "auto-step-binary.Pitch").read_bytes()[:200]),
]


@pytest.mark.parametrize("data", [b[1] for b in BAD_PITCHES], ids=[b[0] for b in BAD_PITCHES])
def test_bad_pitch_raises_the_readers_message(data):
    with pytest.raises(pw.FormatError) as caught:
        pw.parse_praat_pitch(data, "x.Pitch")
    assert str(caught.value).startswith("x.Pitch"), str(caught.value)


# Recordings.

# Lossless stereo files of one signal (left a sawtooth, right a sine) and the step of
# their coding.
LOSSLESS = [("pcm8-stereo.wav", 1 / 128), ("pcm16-stereo-44100.wav", 1 / 32768),
            ("pcm24-extensible.wav", 2 ** -23), ("pcm32-extensible.wav", 2 ** -31),
            ("float32.wav", 1e-7), ("pcm16-list-chunk.wav", 1 / 32768),
            ("bwf-bext.wav", 1 / 32768), ("rf64.wav", 1 / 32768)]


@pytest.mark.parametrize("name,step", LOSSLESS, ids=[l[0] for l in LOSSLESS])
def test_recordings_of_every_coding_give_the_same_channels(name, step):
    left = pw.read_recording(SOUND / "float64.wav", channel=1).samples
    right = pw.read_recording(SOUND / "float64.wav", channel=2).samples
    for channel, expected in ((1, left), (2, right), (0, (left + right) / 2)):
        rec = pw.read_recording(SOUND / name, channel=channel)
        assert (rec.rate, rec.channels, len(rec.samples)) == (44100, 2, len(left))
        np.testing.assert_allclose(rec.samples, expected, rtol=0, atol=step)
    assert rec.channel_note == "2 channels averaged into one"
    assert pw.read_recording(SOUND / name, 2).channel_note == "channel 2 of 2"


@pytest.mark.parametrize("name,rate", [("pcm16-48000.aiff", 48000), ("pcm24-96000.flac", 96000),
                                       ("pcm16-mono.flac", 44100), ("alaw-mono-8000.wav", 8000),
                                       ("mulaw-mono-8000.wav", 8000), ("vorbis-mono.ogg", 44100),
                                       ("opus-mono.opus", 48000), ("mp3-mono.mp3", 44100)])
def test_other_kinds_read_at_their_rate(name, rate):
    rec = pw.read_recording(SOUND / name)
    assert rec.rate == rate
    assert abs(len(rec.samples) - 0.05 * rate) < 0.03 * rate
    assert 0.1 < np.abs(rec.samples).max() < 1.2  # lossy codings overshoot a little
    same = pw.parse_recording((SOUND / name).read_bytes(), name)
    np.testing.assert_array_equal(same.samples, rec.samples)


def test_plain_wav_reads_as_read_wav():
    rec = pw.read_recording(DATA / "wav/tone-8bit.wav")
    plain = pw.read_wav(DATA / "wav/tone-8bit.wav")
    np.testing.assert_array_equal(rec.samples, plain.samples)
    assert (rec.rate, rec.bits, rec.channels, rec.channel_note) == (plain.rate, 8, 1, "")


@pytest.mark.parametrize("channel,option", [(0, "mix"), (2, "2")])
def test_tracked_channel_equals_wav2f0(tmp_path, channel, option):
    shutil.copyfile(DATA / "wav/stereo.wav", tmp_path / "s.wav")
    rec = pw.read_recording(tmp_path / "s.wav", channel)
    expected = wav2f0(tmp_path, tmp_path / "s.wav", "--channel", option)
    assert pw.format_f0_ascii(pw.track_f0(rec, rec.rate)) == expected


def test_bad_recordings_raise_the_readers_message(tmp_path):
    with pytest.raises(pw.FormatError, match=r"^x\.wav: "):
        pw.parse_recording(b"RIFX" + bytes(60), "x.wav")
    with pytest.raises(pw.FormatError, match="channel 3: the file has 2 channels"):
        pw.read_recording(SOUND / "pcm16-stereo-44100.wav", channel=3)
    with pytest.raises(ValueError, match="channel"):
        pw.read_recording(SOUND / "pcm16-stereo-44100.wav", channel=-1)
    with pytest.raises(FileNotFoundError):
        pw.read_recording(tmp_path / "none.wav")
    with pytest.raises(OSError):
        pw.read_recording(tmp_path)


def test_float_wav_round_trip(tmp_path):
    rng = np.random.default_rng(7)
    samples = rng.uniform(-1, 1, 4410)
    samples[:3] = [-1.0, 0.0, 1.0]
    pw.write_wav(tmp_path / "f.wav", samples, 22050)
    rec = pw.read_recording(tmp_path / "f.wav")
    assert (rec.rate, rec.bits, rec.channels) == (22050, 32, 1)
    np.testing.assert_array_equal(rec.samples, samples.astype(np.float32))
    # A recording brings its rate; a rewrite replaces the file.
    pw.write_wav(tmp_path / "f.wav", pw.read_recording(SOUND / "pcm16-mono.flac"))
    again = pw.read_recording(tmp_path / "f.wav")
    np.testing.assert_array_equal(again.samples,
                                  pw.read_recording(SOUND / "pcm16-mono.flac").samples)
    assert again.rate == 44100


def test_float_wav_refusals_leave_the_file(tmp_path):
    target = tmp_path / "f.wav"
    pw.write_wav(target, np.zeros(10), 8000)
    before = target.read_bytes()
    for samples, rate, message in ((np.zeros(10), 0, "rate"), (np.zeros(10), 44100.5, "rate"),
                                   (np.zeros(10), 10 ** 6, "rate"),
                                   (np.array([0.0, np.nan]), 8000, "finite"),
                                   (np.zeros((2, 2)), 8000, "one-dimensional")):
        with pytest.raises(ValueError, match=message):
            pw.write_wav(target, samples, rate)
    with pytest.raises(TypeError):
        pw.write_wav(target, np.zeros(10))
    with pytest.raises(OSError):
        pw.write_wav(tmp_path / "no/folder/f.wav", np.zeros(10), 8000)
    assert target.read_bytes() == before
