"""The two model forms of model_contour on commands whose contour is known."""

import math

import numpy as np
import pytest

import pitchwright as pw

LN100 = math.log(100.0)


@pytest.mark.parametrize("form,after_end", [("extraction", 0.368), ("editor", 0.318)])
def test_long_accent_after_its_end_differs_by_form(form, after_end):
    # Aa 0.5, beta 20/s, 50 ms after T2: the extraction limits the difference of the step
    # responses, the editor each of them.
    accents = [(0.1, 1.1, 0.5, 20.0)]
    ln = pw.model_contour(100.0, [], accents, [0.05, 0.6, 1.15], form=form)
    # The extraction computes in single precision.
    assert ln[0] == pytest.approx(LN100, abs=1e-6)
    assert ln[1] == pytest.approx(LN100 + 0.5 * 0.9, abs=1e-6)
    assert ln[2] - LN100 == pytest.approx(after_end, abs=5e-4)


@pytest.mark.parametrize("form", ["extraction", "editor"])
def test_phrase_response_in_both_forms(form):
    # Ap alpha^2 t exp(-alpha t): Ap 0.5, alpha 2/s, 0.5 s after T0 gives exp(-1).
    phrases = np.array([(0.0, 5.0, 0.5, 2.0)], dtype=pw.PHRASE_DTYPE)
    ln = pw.model_contour(100.0, phrases, [], [0.5, 1.0], form=form)
    assert ln[0] - LN100 == pytest.approx(math.exp(-1.0), rel=1e-6)
    assert ln[1] - LN100 == pytest.approx(2.0 * math.exp(-2.0), rel=1e-6)


def test_falls_lower_the_contour():
    rise = pw.model_contour(120.0, [], [(0.2, 0.5, 0.3, 20.0)], [0.45])
    fall = pw.model_contour(120.0, [], [(0.2, 0.5, -0.3, 20.0)], [0.45])
    assert rise[0] - math.log(120.0) == pytest.approx(math.log(120.0) - fall[0], rel=1e-6)


def test_extraction_form_between_frames_is_linear():
    accents = [(0.1, 0.4, 0.4, 20.0)]
    on_grid = pw.model_contour(100.0, [], accents, [0.12, 0.13])
    between = pw.model_contour(100.0, [], accents, [0.1225])
    assert between[0] == pytest.approx(0.75 * on_grid[0] + 0.25 * on_grid[1], abs=1e-12)


@pytest.mark.parametrize("args,message", [
    ((0.0, [], [], [0.1], "extraction"), "fb must be"),
    ((100.0, [], [], [-0.1], "extraction"), "from 0 s on"),
    ((100.0, [], [], [0.1], "smooth"), "form must be"),
    ((100.0, [], [(t, t + 0.1, 0.1, 20.0) for t in range(101)], [0.1], "editor"), "at most 100"),
])
def test_bad_model_arguments_raise(args, message):
    fb, phrases, accents, times, form = args
    with pytest.raises(ValueError, match=message):
        pw.model_contour(fb, phrases, accents, times, form=form)
