// Opening a recording with its companion files, and the PAC and CSV parameter files.
// The files are read and written by io (recording, pac_file, csv_set); these handlers
// ask, fill the panels, report and refresh.
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "io/companion_names.h"
#include "io/csv_set.h"
#include "io/pac_file.h"
#include "view/editor_dlg.h"
#include "view/editor_ids.h"

namespace editor {

namespace {

constexpr Rgb kWaveColor{0, 170, 85};
constexpr Rgb kF0FromFileColor{255, 0, 255};
constexpr Rgb kF0ComputedColor{255, 0, 0};
// Least distance of two F0 labels: a line of the panel's font and a gap.
constexpr int kF0LabelSpacingPx = 20;

void Warn(CEditorDlg& dlg, const std::string& text) {
  if (text.empty()) return;
  dlg.Prompts().MessageBox(&dlg, QString::fromStdString(text), MsgButtons::kOk, MsgIcon::kWarning);
}

}  // namespace

void CEditorDlg::OnOpenWav() {
  const auto chosen = Prompts().OpenFileName(this, m_wavPath, kWavOpenFilter);
  if (!chosen || chosen->isEmpty()) return;
  // A new recording starts with an empty model: the edits of this one go.
  if (!MayDiscardChanges()) return;
  OpenWavPath(*chosen);
}

void CEditorDlg::OpenWavPath(const QString& path) {
  OpenWavFile(QFile::encodeName(path).toStdString());
}

std::string CEditorDlg::WavFile() const {
  if (!m_wavFile.empty() && QFile::decodeName(QByteArray::fromStdString(m_wavFile)) == m_wavPath) {
    return m_wavFile;
  }
  return QFile::encodeName(m_wavPath).toStdString();
}

void CEditorDlg::OpenWavFile(const std::string& path) {
  // The chosen name is taken over before the check, so that the next dialog starts
  // with it; an unreadable file gives the names of the open recording back below.
  const QString keptPath = m_wavPath, keptDir = m_wavDir, keptTitle = m_wavTitle;
  const std::string keptFile = m_wavFile;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  m_wavFile = ec ? path : absolute.string();
  const auto shown = [](const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
  };
  m_wavPath = shown(m_wavFile);
  m_wavTitle = shown(RecordingTitle(m_wavFile));
  m_wavDir = shown(RecordingDir(m_wavFile));
  if (!std::filesystem::is_regular_file(m_wavFile, ec)) {
    Prompts().MessageBox(this, kWaveNotFound, MsgButtons::kOk);
    return;
  }

  if (!LoadRecordingFiles()) {
    m_wavPath = keptPath;
    m_wavFile = keptFile;
    m_wavDir = keptDir;
    m_wavTitle = keptTitle;
    return;
  }

  Button(ids::kAutoPac)->setEnabled(true);
  Button(ids::kReSynthesis)->setEnabled(true);
  m_params.frameCount = static_cast<int>(m_f0Table.RowCount());
  m_titleBase = m_wavPath;
  ResetModel();
  m_T0e = 0.0;  // no phrase command: the end of the last recording's does not hold here
  UpdateData(false);
  m_doc.MarkSaved();  // a new recording starts with an empty model: nothing to save yet
  if (m_settings.bUsePACFormat == 0) LoadCsvSet();
  // Undo does not reach back into another recording.
  m_doc.ClearHistory();
  UpdateTitle();
}

void CEditorDlg::LoadRecording() { LoadRecordingFiles(); }

bool CEditorDlg::LoadRecordingFiles() {
  const LoadedRecording rec =
      editor::LoadRecording(WavFile(), m_speech, m_f0Table, PraatServices());
  if (!rec.diagnostics.empty()) std::cerr << "Pitchwright: " << rec.diagnostics << "\n";
  if (rec.status != 1) {
    // The open recording, its samples, F0 and panels stay as they are.
    Warn(*this, rec.message);
    return false;
  }

  m_f0FromFile = rec.f0FromFile ? 1 : 0;
  m_labelsLoaded = rec.labelsLoaded ? 1 : 0;
  AxisLabels& segments = m_f0Panel.segmentLabels;
  segments.Allocate(static_cast<int>(rec.labels.size()));
  for (std::size_t j = 0; j < rec.labels.size(); ++j) {
    // A tier ends at the recording's duration, a sample after the last sample time where
    // the panels end: its last segment ends at the panels' end, so that it is drawn.
    const double endS = std::min(rec.labels[j].timeS, rec.lastWaveTimeS);
    segments.SetLabel(static_cast<int>(j), endS, rec.labels[j].text);
  }
  segments.shown = rec.labelsLoaded;

  const double last = rec.lastWaveTimeS;
  m_wavePanel.SetRange(kPanelStartS, last, -1.0, 1.0);
  m_wavePanel.yLabels.MakeTicks(-1.0, 1.0, 0.5, 1);
  m_wavePanel.SetSeries(rec.waveTimesS, rec.waveValues, '-', kWaveColor, 0);

  m_f0Panel.SetRange(kPanelStartS, last, std::log(50.0), std::log(450.0));
  MakeLogTicks(m_f0Panel.yLabels, std::log(50.0), std::log(450.0), m_f0Panel.PlotRect().Height(),
               kF0LabelSpacingPx, "Hz");
  m_f0Panel.SetSeries(rec.f0TimesS, rec.f0LnValues, '+',
                      rec.f0FromFile ? kF0FromFileColor : kF0ComputedColor, 0);

  m_alpha = m_params.phrases.defaultAlpha;
  m_beta = m_params.tones.defaultBeta;
  m_gamma = ModelParams::kDefaultGamma;
  m_params.gamma = ModelParams::kDefaultGamma;

  SetupAfterLoad();
  // The time labels as after any zoom: 1-2-5 steps for the visible window, in seconds.
  UpdateTimeTicks();
  UpdateData(false);
  UpdateThumb();
  update();
  return true;
}

void CEditorDlg::LoadCsvSet() {
  const CsvSetResult set = editor::LoadCsvSet(WavFile(), m_params, std::cout);
  m_toneCsvPath = QString::fromStdString(set.tonePath);
  m_phraseCsvPath = QString::fromStdString(set.phrasePath);
  m_paramCsvPath = QString::fromStdString(set.paramPath);
  m_doc.MarkSaved();
  m_alpha = m_params.phrases.defaultAlpha;
  m_beta = m_params.tones.defaultBeta;
  m_gamma = m_params.gamma;
  UpdateData(false);
  SetupAfterLoad();
  Warn(*this, set.message);
}

void CEditorDlg::LoadPac() {
  // One undo step: the model before the file was read comes back with Undo.
  m_doc.BeginStep();
  const PacReadResult read = ReadPacFile(QFile::encodeName(m_pacPath).toStdString(), m_params);
  if (read.status == 1) m_doc.MarkSaved();  // a failed read leaves the model as it was
  m_doc.EndStep();
  m_alpha = FirstAlpha(m_params);
  m_beta = FirstBeta(m_params);
  m_gamma = m_params.gamma;
  UpdateData(false);
  SetupAfterLoad();
  // Commands left out for want of room, a file ending early, or one that is no PAC file.
  Warn(*this, read.message);
}

void CEditorDlg::OnOpenPac() {
  const QString proposed = QString::fromStdString(ProposedPacPath(WavFile()));
  const auto chosen = Prompts().OpenFileName(this, proposed, kPacOpenFilter);
  if (!chosen || chosen->isEmpty()) return;
  m_pacPath = *chosen;
  if (!QFileInfo(m_pacPath).isFile()) {
    Prompts().MessageBox(this, kPacNotFound, MsgButtons::kOk);
    return;
  }
  m_handle = -1;
  LoadPac();
  m_tonePanel.SetVisibleX(m_wavePanel.VisibleXMin(), m_wavePanel.VisibleXMax());
  m_phrasePanel.SetVisibleX(m_wavePanel.VisibleXMin(), m_wavePanel.VisibleXMax());
  update();
}

void CEditorDlg::OnSavePac() { SavePac(); }

bool CEditorDlg::SavePac() {
  const QString proposed = QString::fromStdString(ProposedPacPath(WavFile()));
  const auto chosen = Prompts().SaveFileName(this, proposed, kPacSaveFilter);
  if (!chosen || chosen->isEmpty()) return false;
  m_pacPath = QString::fromStdString(SavePacPath(QFile::encodeName(*chosen).toStdString()));
  if (QFileInfo::exists(m_pacPath) &&
      Prompts().MessageBox(this, QString::fromUtf8(kPacOverwriteQuestion), MsgButtons::kYesNoCancel,
                           MsgIcon::kQuestion) != MsgResult::kYes) {
    return false;
  }
  m_params.frameCount = static_cast<int>(m_f0Table.RowCount());
  // The file is replaced only by a complete one; a failure is said, not passed over.
  const FileResult written = WritePacFile(QFile::encodeName(m_pacPath).toStdString(), m_params);
  if (written.status == 1) m_doc.MarkSaved();
  Warn(*this, written.message);
  UpdateTitle();
  return written.status == 1;
}

bool CEditorDlg::MayDiscardChanges() {
  if (!m_doc.Modified()) return true;
  switch (Prompts().MessageBox(this, kSaveChangesQuestion, MsgButtons::kSaveDiscardCancel,
                               MsgIcon::kQuestion)) {
    case MsgResult::kSave:
      return SavePac();
    case MsgResult::kDiscard:
      return true;
    default:
      return false;
  }
}

void CEditorDlg::UpdateTitle() {
  const QString title = m_doc.Modified() ? m_titleBase + " *" : m_titleBase;
  if (windowTitle() != title) setWindowTitle(title);
}

}  // namespace editor
