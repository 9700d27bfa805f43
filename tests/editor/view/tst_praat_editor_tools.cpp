// ReSynthesis, Save Wav and Auto Pac of the main window with the real Praat (under an
// Xvfb of the test's own) and the real Conturon: what is written, played and loaded,
// and what the user is told when Praat or the extraction program is not there.
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "../io/praat_session.h"
#include "dialog_fixture.h"
#include "io/pac_file.h"
#include "io/recording.h"
#include "io/speech_frame.h"

namespace fs = std::filesystem;
using namespace editor;
using editor::test::DialogFixture;

namespace {

unsigned Samples(const fs::path& path) {
  CSpeechFrame speech;
  return speech.ReadWAV(path.string()) == 1 ? speech.SampleCount() : 0;
}

}  // namespace

class TestPraatEditorTools : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test_praat::PraatSession> m_session;
  fs::path m_wav;

  // A main window whose Praat link looks into the session's home, with the test
  // recording open (its F0 rows one per 10 ms) and a model of one phrase command.
  std::unique_ptr<DialogFixture> OpenRecording(const fs::path& home) {
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    auto f = std::make_unique<DialogFixture>();
    CEditorDlg& d = f->d();
    d.m_wavPath = QString::fromStdString(m_wav.string());
    d.m_wavDir = QString::fromStdString(m_wav.parent_path().string());
    d.m_wavTitle = QString::fromStdString(m_wav.stem().string());
    const int rows = static_cast<int>(Samples(m_wav) / 16000.0 / 0.01);
    d.m_f0Table.SetRows(rows);
    d.m_params.Fb = 90.0;
    d.m_params.phrases.InsertFull({0.0, 10.0, 0.6, 2.0});
    return f;
  }

 private slots:
  void initTestCase() {
    m_session = std::make_unique<test_praat::PraatSession>();
    QVERIFY2(m_session->ok(), (m_session->error() + "\n" + m_session->Logs()).c_str());
    qputenv("DISPLAY", QByteArray::fromStdString(m_session->display()));
    m_wav = m_session->dir() / "take.wav";
    QCOMPARE(QString::fromStdString(test_praat::MakeSpeech(m_wav, "We were away a year ago.")),
             QString());
  }

  void openingARecordingMakesPraatWriteItsPitchFile() {
    auto f = OpenRecording(m_session->home());
    const fs::path copy = m_session->dir() / "opened" / "take.wav";
    fs::create_directories(copy.parent_path());
    fs::copy_file(m_wav, copy);
    CSpeechFrame speech;
    F0Table table;
    const LoadedRecording loaded =
        LoadRecording(copy.string(), speech, table, f->d().PraatServices());
    QCOMPARE(loaded.status, 1);
    QVERIFY(fs::exists(copy.parent_path() / "take.Pitch"));
    QVERIFY(fs::exists(copy.parent_path() / "take.f0_ascii"));
    QVERIFY(loaded.f0FromFile);
    QVERIFY(table.RowCount() > 100);
  }

  void reSynthesisWritesAndPlaysTheResult() {
    auto f = OpenRecording(m_session->home());
    const fs::path dir = m_wav.parent_path();
    fs::remove(dir / "take.Pitch");
    f->d().OnReSynthesis();
    QCOMPARE(f->Messages(), QStringList());
    const fs::path output = dir / "Syn_take.Wav";
    QCOMPARE(f->sound.calls, QStringList{"play " + QString::fromStdString(output.string())});
    QCOMPARE(Samples(output), Samples(m_wav));
    // The recording had no Pitch file: it was asked for first. The PitchTier is gone.
    QVERIFY(fs::exists(dir / "take.Pitch"));
    QVERIFY(!fs::exists(dir / "take.PitchTier"));

    // Again, with the objects of the first run to remove first.
    fs::remove(output);
    f->d().OnReSynthesis();
    QCOMPARE(f->Messages(), QStringList());
    QCOMPARE(Samples(output), Samples(m_wav));
  }

  void reSynthesisLeavesTheUsersPitchTierAlone() {
    // take.PitchTier is a common Praat file of the user's own; the model goes elsewhere.
    auto f = OpenRecording(m_session->home());
    const fs::path dir = m_wav.parent_path();
    const fs::path own = dir / "take.PitchTier";
    const std::string text =
        "File type = \"ooTextFile\"\nObject class = \"PitchTier\"\n\n"
        "xmin = 0 \nxmax = 1 \npoints: size = 0 \n";
    std::ofstream(own, std::ios::binary) << text;
    const auto written = fs::last_write_time(own);
    const fs::path output = dir / "Syn_take.Wav";
    fs::remove(output);
    f->d().OnReSynthesis();
    QCOMPARE(f->Messages(), QStringList());
    QCOMPARE(Samples(output), Samples(m_wav));
    QCOMPARE(QString::fromStdString(test_praat::ReadText(own)), QString::fromStdString(text));
    QVERIFY(fs::last_write_time(own) == written);
    fs::remove(own);
  }

  void withoutPraatTheUserIsToldAndNothingPlays() {
    // A home without a running Praat and no display to start one on.
    const fs::path home = m_session->dir() / "no-praat-home";
    fs::create_directories(home);
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    auto f = OpenRecording(home);
    const fs::path output = m_wav.parent_path() / "Syn_take.Wav";
    fs::remove(output);
    f->d().OnReSynthesis();
    qputenv("DISPLAY", display);
    QCOMPARE(f->Messages().size(), 1);
    QVERIFY2(f->Messages()[0].contains("Praat is not running"), qPrintable(f->Messages()[0]));
    QVERIFY(f->sound.calls.isEmpty());
    QVERIFY(!fs::exists(output));
  }

  void withoutF0FramesNothingIsResynthesised() {
    auto f = OpenRecording(m_session->home());
    f->d().m_f0Table.SetRows(0);
    const fs::path output = m_wav.parent_path() / "Syn_take.Wav";
    fs::remove(output);
    f->d().OnReSynthesis();
    QCOMPARE(f->Messages().size(), 1);
    QVERIFY2(f->Messages()[0].contains("no F0 frames"), qPrintable(f->Messages()[0]));
    QVERIFY(f->sound.calls.isEmpty());
    QVERIFY(!fs::exists(output));
  }

  void saveWavWritesTheChosenFileAndAsksBeforeReplacing() {
    auto f = OpenRecording(m_session->home());
    const fs::path chosen = m_session->dir() / "stimulus";
    f->prompts.fileAnswers << QString::fromStdString(chosen.string());
    f->d().OnSaveWav();
    QCOMPARE(f->prompts.fileRequests.size(), 1);
    QVERIFY2(f->prompts.fileRequests[0].endsWith("take_out.wav"),
             qPrintable(f->prompts.fileRequests[0]));
    QCOMPARE(f->Messages(), QStringList());
    const fs::path written = m_session->dir() / "stimulus.wav";
    QCOMPARE(Samples(written), Samples(m_wav));

    // The file exists now: "No" leaves it as it is.
    std::ofstream(written, std::ios::trunc) << "keep";
    f->prompts.fileAnswers << QString::fromStdString(written.string());
    f->prompts.messageAnswers.push_back(MsgResult::kNo);
    f->d().OnSaveWav();
    QCOMPARE(f->Messages(), QStringList{"The file existed already. Overwrite it\uFF1F"});
    QCOMPARE(QString::fromStdString(test_praat::ReadText(written)), QString("keep"));
  }

  void autoPacLoadsTheCommandsConturonFound() {
    auto f = OpenRecording(m_session->home());
    CEditorDlg& d = f->d();
    QVERIFY(d.m_praat.RequestPitch(m_wav));
    const fs::path pitch = m_wav.parent_path() / "take.Pitch";
    QCOMPARE(PitchToF0Ascii(pitch.string()).status, 1);
    d.m_autoDlg.m_options.programDir = fs::path(BUILD_ROOT_DIR) / "extract";
    d.m_params.phrases.Clear();
    d.m_wavePanel.SetVisibleX(0.5, 1.5);

    // The default runs Contura, which may add negative tone commands.
    QTimer::singleShot(0, &d.m_autoDlg, [&] { d.m_autoDlg.Button(1)->click(); });
    d.OnAutoPac();
    QCOMPARE(f->Messages(), QStringList());
    ModelParams byContura;
    QCOMPARE(ReadPacFile((m_wav.parent_path() / "take.PAC").string(), byContura).status, 1);
    QCOMPARE(d.m_params.tones.Count(), byContura.tones.Count());

    d.m_autoDlg.m_settings.m_addNegative = 0;
    QTimer::singleShot(0, &d.m_autoDlg, [&] { d.m_autoDlg.Button(1)->click(); });
    d.OnAutoPac();
    QCOMPARE(f->Messages(), QStringList());
    ModelParams found;
    QCOMPARE(ReadPacFile((m_wav.parent_path() / "take.PAC").string(), found).status, 1);
    QVERIFY(found.tones.Count() > 0);
    QCOMPARE(d.m_params.tones.Count(), found.tones.Count());
    QCOMPARE(d.m_params.phrases.Count(), found.phrases.Count());
    QCOMPARE(d.m_params.Fb, found.Fb);
    QCOMPARE(d.m_tonePanel.VisibleXMin(), 0.5);
    QCOMPARE(d.m_phrasePanel.VisibleXMax(), 1.5);
  }

  void cleanupTestCase() { m_session.reset(); }
};

QTEST_MAIN(TestPraatEditorTools)
#include "tst_praat_editor_tools.moc"
