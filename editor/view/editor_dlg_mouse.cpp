// Mouse editing in the panels of the main window: grabbing and dragging command
// handles and the Fb base line, adding commands with the right button, the Ctrl+double
// click reset, the time and frequency readouts, and the click that toggles playback.
#include <QCursor>
#include <cmath>

#include "core/handles.h"
#include "core/number_text.h"
#include "view/editor_dlg.h"
#include "view/editor_dlg_sync.h"

namespace editor {

namespace {

// "%.<decimals>f" followed by the unit, with a decimal point whatever the locale.
QString Formatted(double value, int decimals, const char* unit) {
  return QString::fromStdString(FormatFixed(value, decimals)) + unit;
}

bool InPlot(const CPlotPanel& panel, QPoint p) { return panel.PlotRect().Contains(p.x(), p.y()); }

// The narrowest drag that makes a time selection, in pixels.
constexpr int kMinSelectionPx = 3;

}  // namespace

void CEditorDlg::MovePointerTo(QPoint clientPoint) { QCursor::setPos(mapToGlobal(clientPoint)); }

// Press: pick what the pointer is on. The first hit wins: a Shift press in the waveform
// or F0 panel (a time selection), the waveform (playback), the Fb base line, the tone
// handles, the phrase handles, the selected phrase's end mark. Other presses in the
// waveform and F0 panels clear the selection.
void CEditorDlg::OnLButtonDown(unsigned flags, QPoint point) {
  m_mouseDown = point;
  // A release that never came (the pointer left the window) ends the last drag here.
  while (m_doc.StepOpen()) m_doc.EndStep();
  const bool timePanel = InPlot(m_wavePanel, point) || InPlot(m_f0Panel, point);
  if (timePanel && (flags & kMkShift)) {
    const double t = m_wavePanel.PixelToX(point.x());
    m_selecting = true;
    SetSelection(t, t);
    return;
  }
  if (timePanel && m_hasSelection) ClearSelection();
  if (InPlot(m_wavePanel, point)) {
    repaint();
    TogglePlayback();
    return;
  }
  if (InPlot(m_f0Panel, point)) {
    if (HitBaseline(m_Fb, m_f0Panel.PixelToY(point.y()))) {
      m_dragBaseline = 1;
      m_doc.BeginStep();  // the whole drag is one undo step
    }
    return;
  }
  const HandleHit tone = HitToneHandle(m_params.tones, m_tonePanel, point.x(), point.y());
  if (tone.code != kNoHandle) {
    m_dragHandle = 1;
    m_handle = tone.code;
    MovePointerTo(QPoint(tone.x, tone.y));
    m_doc.SelectTone(tone.pos);
    SelectTone();
    m_doc.BeginStep();
    return;
  }
  const HandleHit phrase =
      HitPhraseHandle(m_params.phrases, m_selPhrase, m_phrasePanel, point.x(), point.y());
  if (phrase.code != kNoHandle) {
    m_dragHandle = 1;
    m_handle = phrase.code;
    MovePointerTo(QPoint(phrase.x, phrase.y));
    if (phrase.code != kHandlePhraseEnd) {
      m_doc.SelectPhrase(phrase.pos);
      SelectPhrase();
    }
    m_lastPickedPhrase = true;
    m_doc.BeginStep();
  }
}

// Move: readouts over the F0 panel, then one step of the base line or handle drag.
void CEditorDlg::OnMouseMove(unsigned, QPoint point) {
  if (InPlot(m_f0Panel, point)) {
    m_cursorTimeText = Formatted(m_f0Panel.PixelToX(point.x()), 3, "s");
    m_cursorFreqText = Formatted(std::exp(m_f0Panel.PixelToY(point.y())), 1, "Hz");
    UpdateData(false);
  }
  if (m_selecting) {
    SetSelection(m_selAnchorS, m_wavePanel.PixelToX(point.x()));
    return;
  }
  if (m_dragBaseline) {
    m_Fb = std::exp(m_f0Panel.PixelToY(point.y()));
    LoadFbSlider(*this);
    m_doc.SetParamsValue(&ModelParams::Fb, m_Fb);
    UpdateData(false);
    RefreshModel();
  }
  if (m_dragHandle) {
    if (IsToneHandle(m_handle)) {
      const double t = m_tonePanel.PixelToX(point.x());
      const double v = m_tonePanel.PixelToY(point.y());
      const double downT = m_tonePanel.PixelToX(m_mouseDown.x());
      m_doc.DragTone(m_handle, t, v, downT);
      // The whole-box drags move by the distance since the last move.
      if (m_handle == kHandleTop || m_handle == kHandleTop2) m_mouseDown = point;
    } else if (IsPhraseHandle(m_handle)) {
      const double t = m_phrasePanel.PixelToX(point.x());
      const double v = m_phrasePanel.PixelToY(point.y());
      m_doc.DragPhrase(m_handle, t, v, m_phrasePanel.FullXMax());
    }
    LoadFbSlider(*this);
    if (const PhraseCmd* c = m_doc.SelectedPhrase()) {
      LoadPhraseMembers(*this, *c);
      LoadPhraseSliders(*this);
    }
    if (const ToneCmd* c = m_doc.SelectedTone()) {
      LoadToneMembers(*this, *c);
      LoadToneSliders(*this);
    }
    UpdateData(false);
    RefreshModel();
  }
}

// Release: the drag ends; m_handle keeps the last code for the refresh.
void CEditorDlg::OnLButtonUp(unsigned, QPoint point) {
  if (m_selecting) {
    m_selecting = false;
    // A Shift+click without a drag selects nothing.
    if (std::abs(point.x() - m_mouseDown.x()) < kMinSelectionPx) ClearSelection();
    return;
  }
  m_dragBaseline = 0;
  m_dragHandle = 0;
  if (m_doc.StepOpen()) m_doc.EndStep();
}

void CEditorDlg::OnLButtonDblClk(unsigned flags, QPoint) {
  if (flags == kMkControl || flags == (kMkControl | kMkLButton)) ResetModel();
}

void CEditorDlg::ResetModel() {
  m_doc.ResetModel();
  RefreshModel();
  m_T1 = m_T2 = m_T3 = m_T4 = 0.0;
  m_At12 = m_At34 = 0.0;
  m_T0 = m_Ap = 0.0;
  m_Fb = ResetValues::kFb;
  m_gamma = ResetValues::kGamma;
  m_alpha = ResetValues::kAlpha;
  m_beta = ResetValues::kBeta;
  UpdateData(false);
}

// Right press: a tone command in the tone panel, a phrase command in the phrase panel.
void CEditorDlg::OnRButtonDown(unsigned, QPoint point) {
  if (InPlot(m_tonePanel, point)) {
    const double t = m_tonePanel.PixelToX(point.x());
    const double v = m_tonePanel.PixelToY(point.y());
    const ToneClickResult added = m_doc.AddToneByClick(t, v);
    if (added.pos == 0) return;  // full list
    if (!added.kept) return;     // inside the previous command
    m_lastPickedPhrase = false;
    LoadToneMembers(*this, m_params.tones.ItemAt(added.pos));
    UpdateData(false);
    LoadToneSliders(*this);
    RefreshModel();
  } else if (InPlot(m_phrasePanel, point)) {
    const double t = m_phrasePanel.PixelToX(point.x());
    const double v = m_phrasePanel.PixelToY(point.y());
    // The new command lasts to the end of the F0 data.
    const double endS = static_cast<double>(m_f0Table.RowCount()) * F0Table::kFrameStepS;
    const int pos = m_doc.AddPhraseByClick(t, v, endS);
    if (pos == 0) return;
    m_lastPickedPhrase = true;
    m_T0 = t;
    m_Ap = v;
    m_T0e = endS;
    UpdateData(false);
    LoadPhraseSliders(*this);
    RefreshModel();
  }
}

}  // namespace editor
