// The common time window of the four panels (zoom buttons, "=", the time scroll bar),
// the notifications of the hidden value sliders, and playback with its moving cursor.
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <algorithm>

#include "core/scroll_maths.h"
#include "view/editor_dlg.h"
#include "view/editor_dlg_sync.h"
#include "view/editor_ids.h"
#include "view/sound_excerpt.h"

namespace editor {

namespace {

constexpr int kPlaybackTimer = 1;
// Time labels ("12.345 s" in the 12-pixel bold panel font) stand at least this far apart.
constexpr int kTimeLabelSpacingPx = 80;
// The cursor position is computed from the clock, not by counting ticks, so late or merged ticks
// make its movement coarser but do not slow it.
constexpr int kPlaybackTimerPeriodMs = 1;

}  // namespace

std::array<CPlotPanel*, 4> CEditorDlg::TimePanels() {
  return {&m_wavePanel, &m_f0Panel, &m_tonePanel, &m_phrasePanel};
}

// The panels must be zoomed first, because UpdateThumb and UpdateTimeTicks read the visible window
// the panels then have.
void CEditorDlg::OnZoomIn() {
  for (CPlotPanel* panel : TimePanels()) panel->Zoom(1);
  UpdateThumb();
  UpdateTimeTicks();
  for (CPlotPanel* panel : TimePanels()) InvalidatePanel(*panel);
}

void CEditorDlg::OnZoomOut() {
  for (CPlotPanel* panel : TimePanels()) panel->Zoom(-1);
  UpdateThumb();
  UpdateTimeTicks();
  for (CPlotPanel* panel : TimePanels()) InvalidatePanel(*panel);
}

void CEditorDlg::OnWholeRange() {
  for (CPlotPanel* panel : TimePanels()) panel->ResetView();
  UpdateThumb();
  UpdateTimeTicks();
  for (CPlotPanel* panel : TimePanels()) InvalidatePanel(*panel);
}

// One window is worked out from the waveform panel and given to all four panels, so they share the
// same limits even where their full ranges differ.
void CEditorDlg::ZoomAbout(double anchorS, double factor) {
  const TimeWindow w =
      ZoomWindowAbout(m_wavePanel.VisibleXMin(), m_wavePanel.VisibleXMax(), anchorS, factor,
                      m_wavePanel.FullXMin(), m_wavePanel.FullXMax());
  for (CPlotPanel* panel : TimePanels()) panel->SetVisibleX(w.startS, w.endS);
  UpdateThumb();
  UpdateTimeTicks();
  for (CPlotPanel* panel : TimePanels()) InvalidatePanel(*panel);
}

void CEditorDlg::UpdateTimeTicks() {
  // Each panel gets a step from its own width: with 4 s shown over 800 pixels, 80 pixels are 0.4
  // s, so the step has to be at least that.
  for (CPlotPanel* panel : TimePanels()) {
    const double step =
        NiceTickStep(panel->VisibleWidth(), panel->PlotRect().Width(), kTimeLabelSpacingPx);
    MakeStepTicks(panel->xLabels, panel->VisibleXMin(), panel->VisibleXMax(), step, "s");
  }
}

void CEditorDlg::UpdateThumb() {
  const int pos = ThumbForView(m_wavePanel.FullXMin(), m_wavePanel.FullXMax(),
                               m_wavePanel.VisibleXMin(), m_wavePanel.VisibleWidth(), m_scrollMax);
  ScrollBar(ids::kTimeScroll)->setValue(pos);
}

// The time scroll bar only moves the windows and returns early. The value sliders edit the
// selected command and go on to the model refresh.
void CEditorDlg::OnHScroll(int code, int position, int sourceId) {
  if (sourceId == ids::kTimeScroll) {
    QScrollBar* bar = ScrollBar(ids::kTimeScroll);
    // The thumb as it stood before this message; Qt moves the slider position first.
    const int pos = ScrollBarTarget(code, bar->value(), position, m_scrollMin, m_scrollMax);
    bar->setValue(pos);
    for (CPlotPanel* panel : TimePanels()) {
      // The same thumb position is mapped onto each panel's own full range and window width.
      panel->ScrollTo(ViewStartForThumb(pos, m_scrollMax, panel->FullXMin(), panel->FullXMax(),
                                        panel->VisibleWidth()));
      InvalidatePanel(*panel);
    }
    UpdateTimeTicks();
    return;
  }
  // The limits are those SetupAfterLoad put in m_sliderRange, so a slider position has no meaning
  // before that has run.
  const auto value = [this](int id, SliderRangeIndex r) {
    return SliderToValue(id, m_sliderRange[r].lower, m_sliderRange[r].upper, kSliderHorizontal);
  };
  switch (sourceId) {
    case ids::kSliderT0: {
      m_T0 = value(ids::kSliderT0, kRangeT0);
      m_doc.SetPhraseValue(&PhraseCmd::T0, m_T0);
      break;
    }
    case ids::kSliderT1: {
      const double v = value(ids::kSliderT1, kRangeT1);
      // T1 has to stay strictly below T2. With T2 at 0.50, a slider value of 0.52 is dropped, and
      // both the member and the command keep their last value.
      if (v < m_T2) {
        m_T1 = v;
        m_doc.SetToneValue(&ToneCmd::T1, v);
      }
      break;
    }
    case ids::kSliderT2: {
      const double v = value(ids::kSliderT2, kRangeT2);
      if (v > m_T1) {
        m_T2 = v;
        m_doc.SetToneValue(&ToneCmd::T2, v);
      }
      break;
    }
    case ids::kSliderT3: {
      const double v = value(ids::kSliderT3, kRangeT3);
      // The second pair is checked only against itself; T2 plays no part here.
      if (v < m_T4) {
        m_T3 = v;
        m_doc.SetToneValue(&ToneCmd::T3, v);
      }
      break;
    }
    case ids::kSliderT4: {
      const double v = value(ids::kSliderT4, kRangeT4);
      if (v > m_T3) {
        m_T4 = v;
        m_doc.SetToneValue(&ToneCmd::T4, v);
      }
      break;
    }
    default:
      return;
  }
  // RefreshModel returns before its own UpdateData when m_selectionOnly is set, so the call after
  // it is what updates the fields in that case.
  RefreshModel();
  UpdateData(false);
}

// The value is read from the slider itself, so the message's code and position are ignored. Unlike
// the times, these values are not checked against each other.
void CEditorDlg::OnVScroll(int, int, int sourceId) {
  const auto value = [this](int id, SliderRangeIndex r) {
    // The direction matches the -1 that SetupAfterLoad passes when it sets these sliders; both
    // must change together.
    return SliderToValue(id, m_sliderRange[r].lower, m_sliderRange[r].upper, kSliderVertical);
  };
  switch (sourceId) {
    case ids::kSliderAp:
      m_Ap = value(ids::kSliderAp, kRangeAp);
      m_doc.SetPhraseValue(&PhraseCmd::Ap, m_Ap);
      break;
    case ids::kSliderAt12:
      m_At12 = value(ids::kSliderAt12, kRangeAt12);
      m_doc.SetToneValue(&ToneCmd::At12, m_At12);
      break;
    case ids::kSliderAt34:
      m_At34 = value(ids::kSliderAt34, kRangeAt34);
      m_doc.SetToneValue(&ToneCmd::At34, m_At34);
      break;
    case ids::kSliderFb:
      m_Fb = value(ids::kSliderFb, kRangeFb);
      // Fb belongs to the whole model, so it is set on the parameters and needs no selected
      // command.
      m_doc.SetParamsValue(&ModelParams::Fb, m_Fb);
      break;
    default:
      return;
  }
  RefreshModel();
  UpdateData(false);
}

// Null goes back to the window's own player. Only the pointer is kept, so a player passed in must
// outlive its use here.
void CEditorDlg::SetSoundPlayer(SoundPlayer* player) {
  m_sound = player != nullptr ? player : &m_qtSound;
}

void CEditorDlg::TogglePlayback() {
  if (m_playing) {
    // The cursor stays where it was last drawn.
    m_playing = 0;
    m_sound->Stop();
    return;
  }
  StartPlayback(m_wavPath);
}

void CEditorDlg::TogglePlayVisible() {
  if (m_playing) {
    m_playing = 0;
    m_sound->Stop();
    return;
  }
  // The panels may start before 0 to show early commands, but the recording does not: a window
  // from -0.4 s plays from 0.
  const double startS =
      std::max(m_hasSelection ? SelectionStartS() : m_wavePanel.VisibleXMin(), 0.0);
  const double endS = m_hasSelection ? SelectionEndS() : m_wavePanel.VisibleXMax();
  if (!m_excerptDir.isValid()) return;
  const QString excerpt = m_excerptDir.filePath("visible.wav");
  if (!WriteWavExcerpt(excerpt, m_speech.Signal(), m_speech.SamplesPerSecond(), startS, endS)) {
    return;
  }
  // StartPlayback sets m_playStart to the present, so the shift has to follow it. A start at 1.5 s
  // moves it back by 1500 ms.
  StartPlayback(excerpt);
  // The cursor runs from the excerpt's start.
  m_playStart -= static_cast<std::int64_t>(startS * 1000.0);
}

// An empty path still starts the timer, so the cursor runs without sound. A cursor left by an
// earlier stop is erased at the first tick.
void CEditorDlg::StartPlayback(const QString& path) {
  m_playing = 1;
  m_playStart = Clock().NowMs();
  SetTimer(kPlaybackTimer, kPlaybackTimerPeriodMs);
  if (!path.isEmpty()) m_sound->Play(path);
}

// The extra row takes in the bottom end of the cursor line, since drawLine covers both end points.
QRect CEditorDlg::CursorColumn(int x) const {
  const PixelRect& plot = m_wavePanel.PlotRect();
  return QRect(x, plot.top, 1, plot.Height() + 1);
}

void CEditorDlg::OnTimer(int) {
  if (!m_playing) return;
  // Erase the cursor where it was last drawn.
  if (m_cursorShown) {
    // The flag is cleared before the repaint is requested, and update() only schedules it, so the
    // old column is painted without a line unless the cursor is shown again below.
    m_cursorShown = false;
    update(CursorColumn(m_cursorX));
  }
  const double e = PlaybackElapsedS(Clock().NowMs(), m_playStart);
  switch (PlaybackCursorAction(e, m_wavePanel.VisibleXMin(), m_wavePanel.VisibleXMax())) {
    case CursorAction::kDraw:
      // The pixel is stored because painting happens later, and the next tick needs it to erase
      // this column.
      m_cursorX = m_wavePanel.XToPixel(e);
      m_cursorShown = true;
      update(CursorColumn(m_cursorX));
      break;
    case CursorAction::kStop:
      // The sound plays on to its end; only the cursor stops.
      m_playing = 0;
      m_cursorX = 0;
      KillTimer(kPlaybackTimer);
      break;
    // Nothing is drawn, but the timer and m_playing stay on, so a later tick can still show the
    // cursor.
    case CursorAction::kNone:
      break;
  }
}

// The cursor line inverts what lies under it, over the height of the waveform plot.
void CEditorDlg::DrawPlaybackCursor(QPainter& painter) const {
  if (!m_cursorShown) return;
  const PixelRect& plot = m_wavePanel.PlotRect();
  painter.save();
  // The operation XORs the inverted pen colour with what is there. Black inverts to all ones,
  // which flips each colour bit: white turns black. A white pen would change nothing.
  painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawLine(m_cursorX, plot.bottom, m_cursorX, plot.top);
  painter.restore();
}

}  // namespace editor
