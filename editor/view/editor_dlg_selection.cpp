// The time selection of the main window: made with Shift+drag in the waveform or F0
// panel, shaded in both, told in the selection text, played by Space and zoomed to by
// Ctrl+E.
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "core/number_text.h"
#include "view/editor_dlg.h"

namespace editor {

namespace {

// The shade over the selected time: the window's highlight, mostly transparent so that
// the curves show through.
constexpr int kShadeAlpha = 60;

}  // namespace

QString CEditorDlg::SelectionText(double startS, double endS) {
  const auto s = [](double v) { return QString::fromStdString(FormatFixed(v, 3)); };
  return s(startS) + " - " + s(endS) + " s (" + s(endS - startS) + " s)";
}

void CEditorDlg::SetSelection(double startS, double endS) {
  const double lo = m_wavePanel.FullXMin();
  const double hi = m_wavePanel.FullXMax();
  m_selAnchorS = std::clamp(startS, lo, hi);
  m_selEndS = std::clamp(endS, lo, hi);
  m_hasSelection = true;
  m_selectionText->setText(SelectionText(SelectionStartS(), SelectionEndS()));
  m_selectionText->show();
  InvalidatePanel(m_wavePanel);
  InvalidatePanel(m_f0Panel);
}

void CEditorDlg::ClearSelection() {
  m_hasSelection = false;
  m_selecting = false;
  m_selectionText->hide();
  InvalidatePanel(m_wavePanel);
  InvalidatePanel(m_f0Panel);
}

void CEditorDlg::OnZoomToSelection() {
  if (!m_hasSelection || SelectionEndS() <= SelectionStartS()) return;
  for (CPlotPanel* panel : TimePanels()) panel->SetVisibleX(SelectionStartS(), SelectionEndS());
  UpdateThumb();
  UpdateTimeTicks();
  for (CPlotPanel* panel : TimePanels()) InvalidatePanel(*panel);
}

void CEditorDlg::DrawSelection(QPainter& painter) const {
  if (!m_hasSelection) return;
  QColor shade = palette().highlight().color();
  shade.setAlpha(kShadeAlpha);
  for (const CPlotPanel* panel : {&m_wavePanel, &m_f0Panel}) {
    const PixelRect& plot = panel->PlotRect();
    const int left = std::clamp(panel->XToPixel(SelectionStartS()), plot.left, plot.right);
    const int right = std::clamp(panel->XToPixel(SelectionEndS()), plot.left, plot.right);
    if (right > left) painter.fillRect(QRect(left, plot.top, right - left, plot.Height()), shade);
  }
}

void CEditorDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_hasSelection) {
    ClearSelection();
    event->accept();
    return;
  }
  CDialogBase::keyPressEvent(event);
}

}  // namespace editor
