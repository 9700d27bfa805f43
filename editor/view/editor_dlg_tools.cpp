// The Praat link (pitch, resynthesis, saving the resynthesised recording) and the
// automatic extraction. The work is done by io (praat_link, auto_extract); these
// handlers ask, report and refresh.
#include <stdlib.h>

#include <QFile>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>

#include "base/files.h"
#include "base/process.h"
#include "formats/sound_file.h"
#include "io/auto_extract.h"
#include "io/companion_names.h"
#include "io/compute_f0.h"
#include "io/pac_file.h"
#include "io/pitch_tier.h"
#include "io/safe_write.h"
#include "io/speech_frame.h"
#include "view/busy_run.h"
#include "view/editor_dlg.h"
#include "view/editor_ids.h"
#include "view/pitch_range_dlg.h"

namespace editor {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSaveWavFilter = "WAV Files (*.wav)|*.wav|All File(*.*)|*.*||";
// Ends in the full-width question mark U+FF1F.
constexpr const char* kOverwriteQuestion = "The file existed already. Overwrite it\xEF\xBC\x9F";
constexpr const char* kF0NotFound = "F0 file not found!";

// The questions of EnsurePraat through the window's message boxes and file dialogs. The
// link waits for Praat on a thread of its own; the questions are asked on the window's.
class PromptsChooser : public PraatChooser {
 public:
  PromptsChooser(UiPrompts& prompts, QWidget* parent) : m_prompts(prompts), m_parent(parent) {}
  bool AskYesNo(const std::string& question) override {
    bool yes = false;
    OnWindowThread([&] {
      yes = m_prompts.MessageBox(m_parent, QString::fromStdString(question), MsgButtons::kYesNo,
                                 MsgIcon::kQuestion) == MsgResult::kYes;
    });
    return yes;
  }
  fs::path ChooseProgram() override {
    fs::path chosen;
    OnWindowThread([&] {
      const auto path = m_prompts.OpenFileName(m_parent, QString(), "Programs (*)|*||");
      if (path) chosen = path->toStdString();
    });
    return chosen;
  }

 private:
  void OnWindowThread(const std::function<void()>& ask) {
    if (QThread::currentThread() == m_parent->thread()) {
      ask();
    } else {
      QMetaObject::invokeMethod(m_parent, ask, Qt::BlockingQueuedConnection);
    }
  }

  UiPrompts& m_prompts;
  QWidget* m_parent;
};

// Reasons of a failed Praat line that the user is told about when a recording opens:
// Praat that is not there was never asked, and a cancelled wait was the user's choice.
bool WorthTelling(base::ErrorKind kind) {
  return kind == base::ErrorKind::kTimedOut || kind == base::ErrorKind::kCrashed ||
         kind == base::ErrorKind::kIo || kind == base::ErrorKind::kRefused;
}

// The length of the recording in seconds, of any kind the editor opens; 0 when it cannot
// be read.
double RecordingLengthS(const std::string& wavPath) {
  const base::Result<formats::sound_file::Recording> read = formats::sound_file::Read(wavPath);
  if (!read.ok() || read->audio.rateHz == 0) return 0.0;
  return static_cast<double>(read->audio.samples.size()) / read->audio.rateHz;
}

// Makes the PitchTier of the model at tierPath (a file of a private folder) and has
// Praat resynthesise the open recording into outputPath. Returns the message for the
// user, empty on success.
std::string Resynthesise(CEditorDlg& dlg, const fs::path& tierPath, const fs::path& outputPath) {
  const std::string wav = dlg.WavFile();
  const CompanionPaths companions = CompanionsOf(wav);
  // The Manipulation needs the recording's Pitch; it is missing when Praat did not run
  // as the recording was opened.
  if (!fs::exists(companions.pitch) &&
      !dlg.RunPraat("Praat computes the pitch of the recording...", [&dlg, &wav] {
        return dlg.m_praat.RequestPitch(wav, PraatRangeOf(dlg.m_settings.pitchRange));
      })) {
    return dlg.m_praat.FailureMessage();
  }
  std::ostringstream report;
  const FileResult tier =
      WritePitchTier(tierPath.string(), dlg.m_params, static_cast<int>(dlg.m_f0Table.RowCount()),
                     0.0, RecordingLengthS(wav), report);
  if (tier.status != 1) {
    return tier.message.empty() ? "The recording has no F0 frames, so there is no model contour to "
                                  "resynthesise it with."
                                : tier.message;
  }
  const ResynthesisFiles files{wav, companions.pitch, tierPath, outputPath};
  const bool done = dlg.RunPraat("Praat resynthesises the recording with the model...",
                                 [&dlg, &files] { return dlg.m_praat.RequestResynthesis(files); });
  std::error_code ec;
  fs::remove(tierPath, ec);
  return done || dlg.m_praat.Cancelled() ? std::string() : dlg.m_praat.FailureMessage();
}

}  // namespace

bool CEditorDlg::RunPraat(const QString& text, const std::function<bool()>& request) {
  m_praat.ClearCancel();
  std::future<bool> done = std::async(std::launch::async, request);
  RunBusy(
      this, text,
      [&done] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
      [this] { m_praat.Cancel(); });
  return done.get();
}

void CEditorDlg::EnsurePraat() {
  PromptsChooser chooser(Prompts(), this);
  RunPraat("Waiting for Praat to start...",
           [this, &chooser] { return m_praat.EnsurePraat(chooser); });
}

void CEditorDlg::RequestPitch(const QString& wavPath) {
  const std::string wav = QFile::encodeName(wavPath).toStdString();
  if (RunPraat("Praat computes the pitch of the recording...",
               [this, &wav] {
                 return m_praat.RequestPitch(wav, PraatRangeOf(m_settings.pitchRange));
               }) ||
      !WorthTelling(m_praat.result().kind())) {
    return;
  }
  Prompts().MessageBox(this, QString::fromStdString(m_praat.FailureMessage()), MsgButtons::kOk,
                       MsgIcon::kWarning);
}

RecordingServices CEditorDlg::PraatServices() {
  RecordingServices services;
  services.ensurePraat = [this] { EnsurePraat(); };
  // The name goes to Praat as the file system spells it.
  services.requestPitch = [this](const std::string& wavPath) {
    m_praat.RequestPitch(wavPath, PraatRangeOf(m_settings.pitchRange));
  };
  // The built-in tracker of a recording without an F0 file keeps its own range unless one
  // is set.
  services.computeF0 = [this](F0Table& table, CSpeechFrame& speech) {
    const PitchRange range = m_settings.pitchRange;
    const F0Table defaults;
    table.minF0Hz = range.IsSet() ? range.minF0Hz : defaults.minF0Hz;
    table.maxF0Hz = range.IsSet() ? range.maxF0Hz : defaults.maxF0Hz;
    ComputeF0(table, speech, std::cout);
  };
  return services;
}

bool CEditorDlg::OnPitchRange() {
  const double rateHz =
      m_wavPath.isEmpty() ? 0.0 : static_cast<double>(m_speech.SamplesPerSecond());
  CPitchRangeDlg dlg(m_settings.pitchRange, rateHz, this);
  dlg.SetPrompts(&Prompts());
  if (dlg.exec() != QDialog::Accepted || dlg.m_range == m_settings.pitchRange) return false;
  const base::Status saved = m_settings.SavePitchRange(dlg.m_range);
  if (!saved.ok()) {
    Prompts().MessageBox(this, QString::fromStdString(saved.message()), MsgButtons::kOk,
                         MsgIcon::kWarning);
    return false;
  }
  return true;
}

void CEditorDlg::OnReSynthesis() {
  EnsurePraat();
  if (m_wavPath.isEmpty()) return;
  const fs::path dir = RecordingDir(WavFile());
  const std::string title = RecordingTitle(WavFile());
  const fs::path output = dir / ("Syn_" + title + ".Wav");
  // The model goes into a private folder: a PitchTier of the user's own beside the
  // recording stays as it is.
  base::ScopedTempDir scratch("Syn");
  if (!scratch.ok()) {
    Prompts().MessageBox(this, "Cannot make a temporary folder for the model contour.",
                         MsgButtons::kOk, MsgIcon::kWarning);
    return;
  }
  const std::string error = Resynthesise(*this, scratch.path() / "model.PitchTier", output);
  if (m_praat.Cancelled()) return;
  if (!error.empty()) {
    // An older Syn_ file would sound as if the model had been resynthesised.
    Prompts().MessageBox(this, QString::fromStdString(error), MsgButtons::kOk, MsgIcon::kWarning);
    return;
  }
  StartPlayback(QString::fromStdString(output.string()));
}

void CEditorDlg::OnSaveWav() {
  QString proposed;
  if (!m_wavPath.isEmpty()) {
    proposed = QString::fromStdString(RecordingBase(WavFile())) + "_out.wav";
  }
  const auto chosen = Prompts().SaveFileName(this, proposed, kSaveWavFilter);
  if (!chosen) return;
  QString path = *chosen;
  if (path.indexOf(".wav", 1) < 0) path += ".wav";
  if (QFile::exists(path) &&
      Prompts().MessageBox(this, QString::fromUtf8(kOverwriteQuestion), MsgButtons::kYesNoCancel,
                           MsgIcon::kQuestion) != MsgResult::kYes) {
    return;
  }
  EnsurePraat();
  if (m_wavPath.isEmpty()) return;

  // Praat reads the PitchTier from and writes into the temporary folder; the chosen file
  // is replaced only by a complete result.
  base::ScopedTempDir scratch("Syn");
  if (scratch.path().empty()) return;
  const fs::path result = scratch.path() / "resynthesis.wav";
  std::string error = Resynthesise(*this, scratch.path() / "model.PitchTier", result);
  if (m_praat.Cancelled()) return;
  if (error.empty()) {
    std::ifstream in(result, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    error = WriteFileReplacing(path.toStdString(), content.str());
  }
  if (!error.empty()) {
    Prompts().MessageBox(this, QString::fromStdString(error), MsgButtons::kOk, MsgIcon::kWarning);
  }
}

void CEditorDlg::OnAutoPac() {
  const std::string wav = WavFile();
  if (!fs::exists(F0PathFor(wav))) {
    Prompts().MessageBox(this, kF0NotFound, MsgButtons::kOk);
    return;
  }
  m_autoDlg.LoadSettings();
  if (m_autoDlg.exec() != QDialog::Accepted) return;

  AutoExtraction extraction(wav, m_autoDlg.m_settings, m_autoDlg.m_options);
  std::optional<AutoExtractResult> ended;
  const QString text = QString::fromStdString(ExtractionProgramName(m_autoDlg.m_settings)) +
                       " extracts the commands from the F0 contour...";
  const bool finished = RunBusy(
      this, text, [&] { return (ended = extraction.Poll()).has_value(); },
      [&extraction] { extraction.Stop(); });
  // A cancelled run loads nothing, also when the program had just ended: the user said no.
  if (!finished) return;
  const AutoExtractResult& run = *ended;
  if (!run.ok) {
    // The model stays as it was; an old PAC file is not loaded as this run's result.
    Prompts().MessageBox(this, QString::fromStdString(run.message), MsgButtons::kOk,
                         MsgIcon::kWarning);
    return;
  }
  m_pacPath = QString::fromStdString(run.pacPath.string());
  LoadPac();
  m_tonePanel.SetVisibleX(m_wavePanel.VisibleXMin(), m_wavePanel.VisibleXMax());
  m_phrasePanel.SetVisibleX(m_wavePanel.VisibleXMin(), m_wavePanel.VisibleXMax());
  update();
}

}  // namespace editor
