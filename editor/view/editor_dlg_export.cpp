// The context menu's exports: a figure of the panels, the commands as a TextGrid and the
// model contour as a PitchTier.
#include <QString>
#include <sstream>

#include "base/paths.h"
#include "io/pac_file.h"
#include "io/pitch_tier.h"
#include "view/editor_dlg.h"
#include "view/figure_export.h"
#include "view/ui_prompts.h"

namespace editor {
namespace {

// The file the user picks, proposed as the recording's base name with ending; empty when
// cancelled.
QString AskExportPath(CEditorDlg& dlg, const char* ending, const char* filter) {
  const std::string base = base::RecordingBase(dlg.m_wavPath.toStdString());
  const auto chosen =
      dlg.Prompts().SaveFileName(&dlg, QString::fromStdString(base + ending), filter);
  return chosen ? *chosen : QString();
}

bool Done(CEditorDlg& dlg, const QString& error) {
  if (error.isEmpty()) return true;
  dlg.Prompts().MessageBox(&dlg, error, MsgButtons::kOk, MsgIcon::kWarning);
  return false;
}

}  // namespace

bool CEditorDlg::ExportFigure() {
  const QString path = AskExportPath(*this, ".pdf",
                                     "PDF Files (*.pdf)|*.pdf|SVG Files (*.svg)|*.svg|"
                                     "PNG Files (*.png)|*.png||");
  if (path.isEmpty()) return false;
  return Done(*this, WriteFigure(BuildFigure(*this, FigureOptions{}), path));
}

bool CEditorDlg::ExportTextGrid() {
  const QString path =
      AskExportPath(*this, ".commands.TextGrid", "TextGrid Files (*.TextGrid)|*.TextGrid||");
  if (path.isEmpty()) return false;
  m_params.frameCount = static_cast<int>(m_f0Table.RowCount());
  return Done(*this,
              QString::fromStdString(WriteCommandTextGrid(path.toStdString(), m_params).message));
}

bool CEditorDlg::ExportPitchTier() {
  const QString path =
      AskExportPath(*this, ".PitchTier", "PitchTier Files (*.PitchTier)|*.PitchTier||");
  if (path.isEmpty()) return false;
  std::ostringstream report;
  const int rows = static_cast<int>(m_f0Table.RowCount());
  // The recording's end; without samples, the end of the F0 frames.
  const double endS = m_speech.LengthS() > 0.0 ? m_speech.LengthS() : rows * 0.01;
  const FileResult written = WritePitchTier(path.toStdString(), m_params, rows, 0.0, endS, report);
  if (written.status == 1) return true;
  return Done(*this, QString::fromStdString(written.message.empty()
                                                ? "The recording has no F0 frames, so there is "
                                                  "no model contour to export."
                                                : written.message));
}

}  // namespace editor
